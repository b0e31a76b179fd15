#pragma once
// The table scene's answer to the game state's session steps (SessionTable): it puts the cue
// on the ball to strike, switches the cameras, drives the recorder, the rack and the eight-ball
// rule state, and the HUD's turn controls and in-game popups. It sits in the table scene and
// installs itself for its World while it lives; the game state reaches the table only through
// it.

#include "game/base/L_Behaviour.h"
#include "game/state/SessionTable.h"

class U_Ball;

class TableSession : public L_Behaviour, public SessionTable {
public:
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

    void Awake() override;
    void OnDestroy() override;

private:
    static U_Ball* BallToStrike(bool WhiteBall);
};
