#pragma once
// The bot's choice of a stroke, as values in and values out: the table as the bot sees it (its
// cue ball, every ball's place, the pockets, its eight-ball group) and a seeded generator in,
// one stroke out. A stroke aims at a legal object ball (carom: an object ball, in four-ball a
// red; eight-ball: a ball of the bot's group into a pocket, the 8 once the group is cleared,
// the rack's apex on the break) with a random thickness, spin and power. When a judge is given
// (the bot's own simulator playing the stroke on a copy of the table), up to `budget`
// candidates are tried and the first it says is good is taken; otherwise the best it scored.

#include "engine/math/Random.h"
#include "engine/math/Vector2.h"
#include "game/rules/Ball8Rules.h"

#include <array>
#include <functional>
#include <vector>

namespace bot {

enum class Discipline { Cushion3, Ball4, Ball8 };

struct TableBall {
    int number = 0;    // white 0, yellow 10, reds 20 and 30; eight-ball 1-15 and 16 the cue ball
    eng::Vector2 at{}; // x, z on the bed
    bool onTable = true;
};

struct TableView {
    Discipline discipline = Discipline::Cushion3;
    int cueBall = 0;                // the number of the ball the bot strikes
    std::vector<TableBall> balls{}; // every ball of the rack, the cue ball included
    float ballDiameter = 0.615f;
    std::array<eng::Vector2, 6> pockets{};             // eight-ball: the pocket points
    eng::Vector2 footSpot{};                           // eight-ball: the apex of the rack
    ball8::BALL_GROUP group = ball8::BALL_GROUP::OPEN; // eight-ball: the bot's group
    bool breakShot = false;                            // eight-ball: the first stroke of a rack
};

struct Stroke {
    float angle = 90;   // heading, degrees: 0 along +z, 90 along +x
    eng::Vector2 spin;  // spin point in the unit disc
    float power = 0.5f; // the HUD's shot power, 0..1
    float cutFollow = 0.5f;
    bool operator==(const Stroke&) const = default;
};

// What the judge made of a candidate: whether it is good enough to take at once, and a score
// to pick the best of the others by (higher is better).
struct Trial {
    bool good = false;
    int score = 0;
};
using Judge = std::function<Trial(const Stroke&)>;

// The balls the bot may aim at: carom every other ball on the table (four-ball the reds);
// eight-ball the bot's group still on the table (any object ball but the 8 while the table is
// open; the 8 once its group is cleared).
std::vector<TableBall> LegalTargets(const TableView& table);

// One candidate from the generator (never a judge).
Stroke RandomStroke(const TableView& table, eng::Random& random);

// The stroke to play: with a judge, the first good candidate of at most `budget` (at least 1),
// else the best-scored one (the first of equals); without one, a random candidate.
Stroke ChooseStroke(const TableView& table, eng::Random& random, const Judge& judge = {}, int budget = 1);

} // namespace bot
