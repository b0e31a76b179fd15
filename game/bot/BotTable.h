#pragma once
// The bot's table: the real table objects in a headless world of their own (ShotSimulator),
// with what a match needs around them. It strikes any of the table's balls, judges the shot
// with the same rule functions the cue uses (carom scoring, the eight-ball classification),
// and writes and reads the table as the match's final ball positions carry it: one position
// per ball in rack order, a ball off the table at y = -1000, the eight-ball cue ball that went
// down at the table's centre spot.

#include "engine/math/Vector3.h"
#include "game/bot/ShotChooser.h"
#include "game/rules/CUSHION.h"
#include "game/rules/ResultCheckCount.h"
#include "game/rules/Stroke.h"
#include "game/scenes/ShotSimulator.h"
#include "game/shot/FirstContact.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace bot {

// The positions of the rack's balls, in rack order.
using BallPositions = std::vector<eng::Vector3>;

// Equal to the bit: the same float bits of every coordinate.
bool BitIdentical(const BallPositions& a, const BallPositions& b);

class BotTable {
public:
    // The table of that game type (NONE: the ranking table of the discipline).
    explicit BotTable(Discipline discipline, GameType type = GameType::NONE);
    BotTable(const BotTable&) = delete;
    BotTable& operator=(const BotTable&) = delete;

    bool ok() const { return m_Sim->ok(); }
    Discipline discipline() const { return m_Discipline; }

    // The balls at their start positions (both devices make the same rack from the same seed);
    // eight-ball numbers the rack positions from `ball8Numbers` (15 numbers) when given.
    void Rack(const std::vector<int>* ball8Numbers = nullptr);
    // Carom: the white and the yellow ball change places (the second player's start).
    void SwapWhiteYellow();

    struct Shot {
        CUSHION result = CUSHION::NONE;
        std::vector<int> pocketed; // eight-ball: in the order they dropped
        bool stopped = false;
        double seconds = 0;
    };
    // What the striker's rules need beyond the table: its eight-ball group.
    struct Rules {
        ball8::BALL_GROUP group = ball8::BALL_GROUP::OPEN;
    };
    // Plays the stroke with ball `cueBall` to rest and judges it.
    Shot Play(const Stroke& stroke, int cueBall, const Rules& rules);

    // The table as the chooser sees it, for the striker of ball `cueBall`.
    TableView View(int cueBall, ball8::BALL_GROUP group, bool breakShot) const;

    BallPositions Positions() const;
    // Puts every ball where `positions` has it (hidden when y <= -1000), at rest. False when the
    // count is not the rack's.
    bool Apply(const BallPositions& positions);

    ShotSimulator& sim() { return *m_Sim; }
    const ShotSimulator& sim() const { return *m_Sim; }

private:
    CUSHION Judge(int cueBall, const Rules& rules, const std::vector<int>& pocketed,
                  const std::vector<int>& solidsBefore, const std::vector<int>& stripesBefore);

    Discipline m_Discipline;
    std::unique_ptr<ShotSimulator> m_Sim;
    ResultCheckCount m_Limiter;
};

// The judge of the chooser: a second table that plays each candidate from the match table's
// current positions and rates it. Carom: good when it scores; eight-ball: good when it pockets
// a ball of the striker's group (any on an open table, the 8 once the group is cleared) without
// a foul.
class TrialTable {
public:
    explicit TrialTable(Discipline discipline, GameType type = GameType::NONE);
    Trial Try(const BotTable& from, const Stroke& stroke, int cueBall, const BotTable::Rules& rules);
    // The same from a table's balls as they lie (rack order: number, position, on the table).
    Trial Try(const std::vector<ShotSimulator::BallState>& balls, const Stroke& stroke, int cueBall,
              const BotTable::Rules& rules);
    // The other device's stroke as its SHOT carries it: the cue's set-up stroke (heading, spin
    // and power after the items), the HUD's cut/follow and the first contact the striker's
    // aiming guide predicted.
    struct SentStroke {
        rules::StrokeParams params;
        float cutFollow = 0.5f;
        FirstContact first;
        float step = 0; // the striker's physics step (0: the table's own)
        // The balls asleep on the other device when it struck (in the order of the balls
        // given); a sleeping ball stays put until something wakes it.
        std::vector<bool> asleep;
    };
    // Plays that stroke with ball `cueBall` from the balls as they lie, as the cue plays it,
    // and gives the table at rest (as BotTable::Positions writes it): the other device's
    // stroke replayed here, to check against that device's table. Empty when the balls could
    // not be placed.
    BallPositions Replay(const std::vector<ShotSimulator::BallState>& balls, const SentStroke& stroke,
                         int cueBall);

private:
    bool Place(const std::vector<ShotSimulator::BallState>& balls);

    BotTable m_Table;
};

} // namespace bot
