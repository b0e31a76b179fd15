#pragma once
// What the rules and the session steps show on the table's HUD beyond the turn controls: the
// floating effect texts, the four-ball foul-message state of the player plates, the players'
// remaining balls, fine aiming, the matching mode, and the opponent's dummy cue. The match HUD
// implements it and installs itself; until it does, the null view shows nothing, reports no
// lit turn marker and leaves fine aiming as it is. Rules never read it for a score.

#include "engine/math/Vector3.h"

#include <string>
#include <vector>

class TableView {
public:
    virtual ~TableView() = default;

    // A floating text over a table point (U_HUD.ShowEffectMsg).
    virtual void ShowEffectMsg(eng::Vector3 Pos, const std::string& Text) = 0;
    // Whether the player whose turn marker is lit is outside the four-ball final phase; false
    // when no marker is lit (U_HUD.IsShowFoulMessage_4Ball).
    virtual bool IsShowFoulMessage_4Ball() const = 0;
    // A player's remaining eight-ball group balls (U_HUD.UpdateBalls).
    virtual void UpdateBalls(const std::string& Id, const std::vector<int>& Balls) = 0;
    // Fine aiming on or off (U_HUD.ToggleFineTune; it flips U_State.m_FineTune).
    virtual void ToggleFineTune() = 0;
    // The HUD enters the match (U_HUD.SetMatchingMode).
    virtual void SetMatchingMode(bool Reset) = 0;
    // The opponent's dummy cue: its strike, and its turn to the last received angle at once
    // (U_CueDummy.Shot, U_CueDummy.UpdateAngleImmediate).
    virtual void CueDummyShot() = 0;
    virtual void CueDummyUpdateAngleImmediate() = 0;

    // The World's view: the one installed, or the null view.
    static TableView& Get();
    // Installs a view for the current World (nullptr goes back to the null view). The caller
    // keeps it alive until it installs nullptr.
    static void Install(TableView* View);
};

class NullTableView final : public TableView {
public:
    void ShowEffectMsg(eng::Vector3, const std::string&) override {}
    bool IsShowFoulMessage_4Ball() const override { return false; }
    void UpdateBalls(const std::string&, const std::vector<int>&) override {}
    void ToggleFineTune() override {}
    void SetMatchingMode(bool) override {}
    void CueDummyShot() override {}
    void CueDummyUpdateAngleImmediate() override {}
};
