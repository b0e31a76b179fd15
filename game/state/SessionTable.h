#pragma once
// The table's half of the game state's session steps. `U_State` keeps the flags and decides;
// what a step does to the table scene (the cue and the dummy cue on the ball to strike, the
// cameras, the recorder, the rack, the eight-ball rule state, the HUD's turn controls and the
// in-game popups) goes through this interface, so the state needs nothing above it. The table
// scene installs the real one (TableSession in game/scenes) while it is loaded; the start scene,
// the main menu and the server run on the null one, which has no table and does nothing.

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <cstdint>

class SessionTable {
public:
    virtual ~SessionTable() = default;

    // ---- the ball to strike ----
    // Whether the table has the ball to strike (the white or the yellow in carom, the cue ball
    // in eight-ball).
    virtual bool HasBall(bool WhiteBall) const = 0;
    // Fine aiming off, the spin aim and cut/follow reset, the cue (MyStroke) or the opponent's
    // dummy cue put on that ball and the other one hidden, and the real view looking from the
    // dummy eye at it.
    virtual void SelectBall(bool WhiteBall, bool MyStroke) = 0;

    // ---- closing a turn ----
    virtual bool IsBall8() const = 0;
    // Eight-ball practice: the rule step (U_Ball8.Proc_SinglePlay).
    virtual void StartRuleStep() = 0;
    // The view after a closed turn: in practice the top or the aiming view with the cue; in a
    // match from a shot camera back to the aiming view.
    virtual void ViewAfterTurn(bool Practice) = 0;

    // ---- the opponent's stroke arrives ----
    // The dummy cue strikes, the ball events wait for the replay, the eight-ball shot is
    // counted, the stroke is recorded and replayed after ReplayDelay seconds.
    virtual void ReplayStroke(float Angle, eng::Vector2 Spin, float Power, float CutFollow,
                              std::uint8_t FirstHitBall, eng::Vector3 FirstHitNormal,
                              eng::Vector3 FirstHitPoint, float ReplayDelay) = 0;

    // ---- undo, restart, rematch ----
    // Outside the top view, the real view again with the cue shown.
    virtual void RealViewUnlessTop() = 0;
    virtual void ShowCue() = 0;
    // The practice undo: the recorder stopped, the rack put back, the eight-ball lists restored.
    virtual void RestoreTable() = 0;
    // The recorder stopped and its keyframes dropped.
    virtual void ClearRecorder() = 0;
    // The eight-ball rule state reset (U_Ball8.ResetAllVariables).
    virtual void ResetRules() = 0;
    // A new rack: the bottom controller back, the balls at their start positions, eight-ball
    // ball in hand, the cue at 90 degrees on its ball, the guide refreshed, the tray redrawn,
    // the table backed up.
    virtual void RestartTable() = 0;
    // The result popup hidden; true when it was showing.
    virtual bool HideResultPopup() = 0;
    virtual void ShowWaiting() = 0;
    // After a rematch reset: the cue and its model shown.
    virtual void ShowCueAndModel() = 0;

    // ---- the back key in the table scene ----
    // The in-game menu, unless a power drag is in progress.
    virtual void ShowMenuOnBack() = 0;

    // The World's table: the one installed, or the null table.
    static SessionTable& Get();
    // Installs a table for the current World (nullptr goes back to the null table).
    static void Install(SessionTable* Table);
};

// No table: nothing to select, nothing to show.
class NullSessionTable final : public SessionTable {
public:
    bool HasBall(bool) const override { return false; }
    void SelectBall(bool, bool) override {}
    bool IsBall8() const override { return false; }
    void StartRuleStep() override {}
    void ViewAfterTurn(bool) override {}
    void ReplayStroke(float, eng::Vector2, float, float, std::uint8_t, eng::Vector3, eng::Vector3,
                      float) override {}
    void RealViewUnlessTop() override {}
    void ShowCue() override {}
    void RestoreTable() override {}
    void ClearRecorder() override {}
    void ResetRules() override {}
    void RestartTable() override {}
    bool HideResultPopup() override { return false; }
    void ShowWaiting() override {}
    void ShowCueAndModel() override {}
    void ShowMenuOnBack() override {}
};
