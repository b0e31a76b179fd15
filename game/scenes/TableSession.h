#pragma once
// The table scene's answer to what the lower folders ask of the upper ones: the game state's
// session steps (SessionTable: the cue on the ball to strike, the cameras, the recorder, the
// rack and the eight-ball rule state, the HUD's turn controls and in-game popups), and the
// table objects' questions and orders to the HUD, the spin control, the tray, the cameras, the
// dummy cue, the cue and the recorder (TableControls). It sits in the table scene and installs
// itself for its World while it lives; it only forwards, each call to the object that owns it.

#include "game/base/L_Behaviour.h"
#include "game/state/SessionTable.h"
#include "game/state/TableControls.h"

class U_Ball;

class TableSession : public L_Behaviour, public SessionTable, public TableControls {
public:
    // ---- SessionTable ----
    bool HasBall(bool WhiteBall) const override;
    void SelectBall(bool WhiteBall, bool MyStroke) override;
    bool IsBall8() const override;
    void StartRuleStep() override;
    void ViewAfterTurn(bool Practice) override;
    void ReplayStroke(float Angle, eng::Vector2 Spin, float Power, float CutFollow, std::uint8_t FirstHitBall,
                      eng::Vector3 FirstHitNormal, eng::Vector3 FirstHitPoint, float ReplayDelay) override;
    void RealViewUnlessTop() override;
    void ShowCue() override;
    void RestoreTable() override;
    void ClearRecorder() override;
    void ResetRules() override;
    void RestartTable() override;
    bool HideResultPopup() override;
    void ShowWaiting() override;
    void ShowCueAndModel() override;
    void ShowMenuOnBack() override;

    // ---- TableControls ----
    float ShotPower() const override;
    void SetShotPower(float Power) override;
    float CutFollow() const override;
    float CutFollowSetting() const override;
    void SetCutFollowSetting(float Value) override;
    eng::Vector2 Aim() const override;
    eng::Vector3 AimPoint() const override;
    void SetAimPoint(eng::Vector3 Point) override;
    bool IsReadyPopupShown() const override;
    void ShowBottomController(bool Show) override;
    void SetBallMove_Ball8(bool Move) override;
    void EndBallMove_Ball8(float TargetY) override;
    void Update_Single(bool Cushion) override;
    void StopShotClockSound() override;
    bool HasTray() const override;
    void TrayCreateBall(int Ball) override;
    void TrayUpdateBalls(const std::vector<int>& Balls) override;
    void TrayClear() override;
    bool IsTopView() const override;
    bool IsRealView() const override;
    bool IsRealViewMoving() const override;
    bool IsMovingOutsideTopView() const override;
    void SelectShotView() override;
    eng::Camera* CurrentCamera() const override;
    void ShowDummyCue() override;
    bool IsDummyCueShown() const override;
    float CueAngle() const override;
    void ShowCueAt(float Angle) override;
    void CueAfterThrow() override;
    void HideCueForPocketedCueBall() override;
    void AnnounceHit(U_Ball& Ball, U_Ball* Other) override;
    float RecordedCutFollow() const override;
    void RecordKeyframe() override;
    void SetKeyframeInterval(float Seconds) override;
    void RecordBall4Throw() override;

    void Awake() override;
    void OnDestroy() override;

private:
    static U_Ball* BallToStrike(bool WhiteBall);
};
