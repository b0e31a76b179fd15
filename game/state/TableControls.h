#pragma once
// What the table's own objects (the balls and the solver, the rack, the cue, the recorder,
// the rules and ball in hand) ask of the objects above them in the table scene: the HUD's
// stroke inputs and turn controls, the spin control, the tray, the ready popup, the cameras,
// the opponent's dummy cue, and — for the balls and the rack — the cue and the recorder. The
// table scene installs the real one (TableSession in game/scenes); without it every answer is
// what the table gives when those objects are absent (no power, no cut/follow, no views).

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <vector>

namespace eng {
class Camera;
}
class U_Ball;

class TableControls {
public:
    virtual ~TableControls() = default;

    // ---- the HUD's stroke inputs (U_HUD.m_ShotPower, m_CutFollow, the cut/follow slider) ----
    virtual float ShotPower() const = 0;
    virtual void SetShotPower(float Power) = 0;
    virtual float CutFollow() const = 0;
    // What the undo keeps of cut/follow (the slider's value when there is one), and its restore.
    virtual float CutFollowSetting() const = 0;
    virtual void SetCutFollowSetting(float Value) = 0;
    // ---- the spin control (U_UI_Aim) ----
    virtual eng::Vector2 Aim() const = 0;
    virtual eng::Vector3 AimPoint() const = 0; // the spin marker's local position
    virtual void SetAimPoint(eng::Vector3 Point) = 0;
    // ---- the HUD's turn controls ----
    virtual bool IsReadyPopupShown() const = 0;
    virtual void ShowBottomController(bool Show) = 0;
    virtual void SetBallMove_Ball8(bool Move) = 0;
    // Eight-ball ball in hand ends with the aiming heading kept for after it.
    virtual void EndBallMove_Ball8(float TargetY) = 0;
    virtual void Update_Single(bool Cushion) = 0;
    virtual void StopShotClockSound() = 0;
    // ---- the tray ----
    virtual bool HasTray() const = 0;
    virtual void TrayCreateBall(int Ball) = 0;
    virtual void TrayUpdateBalls(const std::vector<int>& Balls) = 0;
    virtual void TrayClear() = 0;
    // ---- the cameras ----
    virtual bool IsTopView() const = 0;
    virtual bool IsRealView() const = 0;
    // The real view in the middle of a camera move (only while the real view is selected).
    virtual bool IsRealViewMoving() const = 0;
    // The guide hides while a view other than the top one is moving.
    virtual bool IsMovingOutsideTopView() const = 0;
    // From the real view to the automatic view of a shot, without the cue.
    virtual void SelectShotView() = 0;
    virtual eng::Camera* CurrentCamera() const = 0;
    // ---- the opponent's dummy cue ----
    virtual void ShowDummyCue() = 0;
    virtual bool IsDummyCueShown() const = 0;
    // ---- the cue and the recorder, for the balls and the rack ----
    virtual float CueAngle() const = 0;
    virtual void ShowCueAt(float Angle) = 0; // the undo: the cue shown at its old heading
    virtual void CueAfterThrow() = 0; // the four-ball throw ended: the cue shown, turned to the nearest ball
    virtual void HideCueForPocketedCueBall() = 0;
    virtual void AnnounceHit(U_Ball& Ball, U_Ball* Other) = 0; // U_Cue.AnnounceHit
    virtual float RecordedCutFollow() const = 0;               // the recorder's, for a replay
    virtual void RecordKeyframe() = 0;                         // U_BallRec.Add after a solved contact
    virtual void SetKeyframeInterval(float Seconds) = 0;
    virtual void RecordBall4Throw() = 0; // U_BallRec.Ball4_ThrowBalls

    // The World's controls: the ones installed, or the absent ones.
    static TableControls& Get();
    static void Install(TableControls* Controls);
};

class NullTableControls final : public TableControls {
public:
    float ShotPower() const override { return 0; }
    void SetShotPower(float) override {}
    float CutFollow() const override { return 0; }
    float CutFollowSetting() const override { return 0; }
    void SetCutFollowSetting(float) override {}
    eng::Vector2 Aim() const override { return {}; }
    eng::Vector3 AimPoint() const override { return {}; }
    void SetAimPoint(eng::Vector3) override {}
    bool IsReadyPopupShown() const override { return false; }
    void ShowBottomController(bool) override {}
    void SetBallMove_Ball8(bool) override {}
    void EndBallMove_Ball8(float) override {}
    void Update_Single(bool) override {}
    void StopShotClockSound() override {}
    bool HasTray() const override { return false; }
    void TrayCreateBall(int) override {}
    void TrayUpdateBalls(const std::vector<int>&) override {}
    void TrayClear() override {}
    bool IsTopView() const override { return false; }
    bool IsRealView() const override { return false; }
    bool IsRealViewMoving() const override { return false; }
    bool IsMovingOutsideTopView() const override { return false; }
    void SelectShotView() override {}
    eng::Camera* CurrentCamera() const override { return nullptr; }
    void ShowDummyCue() override {}
    bool IsDummyCueShown() const override { return false; }
    float CueAngle() const override { return 0; }
    void ShowCueAt(float) override {}
    void CueAfterThrow() override {}
    void HideCueForPocketedCueBall() override {}
    void AnnounceHit(U_Ball&, U_Ball*) override {}
    float RecordedCutFollow() const override { return 0; }
    void RecordKeyframe() override {}
    void SetKeyframeInterval(float) override {}
    void RecordBall4Throw() override {}
};
