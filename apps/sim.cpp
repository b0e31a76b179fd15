// billiards-sim: one stroke on one table, simulated headless until every ball has stopped.
// Prints one JSON object per line: each solved contact and pocketed ball as it happened, then
// the final table. See --help.

#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "game/scenes/PracticeSim.h"
#include "game/scenes/ShotSimulator.h"
#include "game/table/D_MapBox.h"
#include "game/table/T_BallPosition.h"
#include "game/table/TableData.h"
#include "game/table/TopViewImage.h"
#include "game/table/U_Ball.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Turns command line arguments into one simulated stroke and prints what happened as JSON lines.
// main sets up the settings folder first, hands over to the practice game if asked, and otherwise
// parses the stroke. The text of --balls is checked before the table is built, and the positions
// after, because they need the table's size. The stroke then runs to its end before its events are
// printed, followed by the final state and, on request, a picture. Errors go to standard error, so
// standard output holds only JSON lines in a stroke run.
const char* kAbout = R"(billiards-sim: one stroke on one table, simulated headless.

Simulates one stroke until every ball has stopped and prints JSON lines: one per event
({"event":"ball-ball"|"ball-cushion"|"pocketed", ...}) and a last line {"final":{...}} with every
ball's number, position and whether it is on the table, the simulated time and the number of
physics steps. With --practice it plays a practice game instead (billiards-sim --practice --help).
)";

const char* kFooter = R"(
--balls "N:X,Z;...": x along the length, z across, in table units of 0.1 m from the centre.
Numbers: carom 0 white, 10 yellow, 20 red (, 30 second red); eight-ball 1-15 and 16 the cue ball.
A ball over a pocket's mouth is refused: it would fall in before the stroke.

Warnings and errors of the game go to standard error once each, with their count, at the end.
The game's settings are read from and written to $BILLIARDS_CONFIG_DIR when it is set, else to
a fresh folder removed at exit: never the player's own settings.

Exit status: 0 done, 1 the table's data or the picture could not be read or written, 2 bad arguments.
)";

// The defaults here are also those --help shows, as capture_default_str reads them from the
// fields. The two optionals tell "not given" from "given but empty": without --balls the table is
// racked, while an empty --balls is an error.
struct Args {
    std::string table;
    std::optional<std::string> balls;
    float angle = 90;
    std::vector<float> spin{0, 0}; // side (right > 0), high/low
    float power = 0.5f;
    float cutFollow = 0.5f;
    std::uint32_t seed = 1;
    std::optional<std::string> png;
};

// std::exit destroys static objects but not the locals of the functions still running. Anything in
// main that must clean up after a bad argument has to be static.
[[noreturn]] void Bad(const std::string& message) {
    std::cerr << "billiards-sim: " << message << "\n(see billiards-sim --help)\n";
    std::exit(eng::kBadCommandLine);
}

// Splits at the first comma, so "1,2,3" gives "1" and "2,3", and the second part must then pass as
// a number by itself. option is used only to name the culprit in the message.
std::pair<float, float> Pair(const std::string& option, const std::string& text) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) Bad(option + ": expected two numbers \"A,B\", got \"" + text + "\"");
    float v[2];
    const std::string parts[2] = {text.substr(0, comma), text.substr(comma + 1)};
    for (int i = 0; i < 2; ++i) {
        // A copy, because a CLI11 validator takes its text by reference and may change it.
        std::string part = parts[i];
        if (std::string why = eng::FiniteNumber()(part); !why.empty()) Bad(option + ": " + why);
        // 1e300 is finite as a double but too large for a float, and stof throws out_of_range for
        // it. Uncaught, that would end the program without a usable message.
        try {
            v[i] = std::stof(part);
        } catch (const std::out_of_range&) {
            Bad(option + ": \"" + part + "\" is not a finite number");
        }
    }
    return {v[0], v[1]};
}

// Parses the options of a single stroke, or exits: 0 after --help, 2 after a bad option.
Args Parse(int argc, char** argv) {
    Args a;
    CLI::App app(kAbout, "billiards-sim");
    app.footer(kFooter);
    app.add_option("--table", a.table, "three-cushion, four-ball or eight-ball (required)")
        ->required()
        ->check(eng::OneOf({"three-cushion", "four-ball", "eight-ball"}));
    app.add_option("--balls", a.balls,
                   "put only these balls on the table, at rest (see below); without it the table is "
                   "racked as a game starts");
    app.add_option("--angle", a.angle, "heading of the stroke in degrees: 0 along +z, 90 along +x")
        ->check(eng::FiniteNumber())
        ->capture_default_str();
    // Takes one argument such as 0.2,-0.5 and splits it at the comma. Exactly two values are
    // expected, so main can read spin[0] and spin[1] without testing the size.
    app.add_option("--spin", a.spin, "spin point on the cue ball, each -1..1: X side (right > 0), Y high/low")
        ->delimiter(',')
        ->expected(2)
        ->type_name("X,Y")
        ->check(eng::Between(-1, 1))
        ->capture_default_str();
    app.add_option("--power", a.power, "the shot power of the HUD, 0..1, turned into speed as the cue does")
        ->check(eng::Between(0, 1))
        ->capture_default_str();
    app.add_option("--cut-follow", a.cutFollow, "the cut/follow value, 0..1")
        ->check(eng::Between(0, 1))
        ->capture_default_str();
    app.add_option("--seed", a.seed, "the rack's random seed, 0..4294967295")
        ->check(eng::WholeNumber(0, 4294967295u))
        ->capture_default_str();
    app.add_option("--png", a.png, "also draw the top view with every ball's path");
    if (const std::optional<int> status = eng::ParseCommandLine(app, argc, argv, std::cout, std::cerr))
        std::exit(*status);
    return a;
}

// Reads items such as "0:0,0;10:1,2;" into number and position, in the order given. Empty items
// are skipped, so a trailing ';' does no harm. Whether a number belongs to the table and a
// position lies on it is left to main, which has the table.
std::vector<std::pair<int, eng::Vector2>> ParseBalls(const std::string& text) {
    std::vector<std::pair<int, eng::Vector2>> out;
    std::stringstream ss(text);
    std::string item;
    while (std::getline(ss, item, ';')) {
        if (item.empty()) continue;
        const size_t colon = item.find(':');
        if (colon == std::string::npos) Bad("--balls: expected NUMBER:X,Z, got \"" + item + "\"");
        const std::string num = item.substr(0, colon);
        char* end = nullptr;
        const long n = std::strtol(num.c_str(), &end, 10);
        // strtol stops at the first character it cannot use, so the end pointer must reach the end
        // of the text: "1x" is refused, and so is an empty number.
        if (num.empty() || end != num.c_str() + num.size())
            Bad("--balls: \"" + num + "\" is not a ball number");
        // Compares values, not text, so "1" and "01" count as the same ball.
        for (const auto& [m, at] : out)
            if (m == n) Bad("--balls: ball " + num + " is given twice");
        const auto [x, z] = Pair("--balls", item.substr(colon + 1));
        // From here on the y of this Vector2 holds the table's z, across the table, and not a
        // height.
        out.emplace_back(static_cast<int>(n), eng::Vector2{x, z});
    }
    if (out.empty()) Bad("--balls: no balls given");
    return out;
}

// Prints six significant digits, so 1.23456789 becomes 1.23457. Values smaller than 5e-7 in size
// become a plain 0, which keeps leftovers such as -3e-08, and a negative zero, out of the output.
std::string F(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", std::fabs(v) < 5e-7 ? 0.0 : v);
    return buf;
}
std::string V(eng::Vector3 v) {
    return "[" + F(v.x) + "," + F(v.y) + "," + F(v.z) + "]";
}

} // namespace

int main(int argc, char** argv) {
    // Static, so that the folder also goes when a late bad argument ends the run with exit().
    static const ScratchSettingsDir settings;
    if (settings.path().empty()) {
        std::cerr << "billiards-sim: " << settings.error() << "\n";
        return 1;
    }
    // Decided before Parse, which knows only the options of a single stroke and requires --table.
    if (std::vector<std::string> all(argv + 1, argv + argc); IsPracticeSim(all))
        return RunPracticeSim(all, std::cout, std::cerr);
    const Args args = Parse(argc, argv);
    // Static too: a bad --balls found after the table is built ends the run with exit(), and the
    // tally still reports what the game logged until then.
    static LogTally log(std::cerr);
    const GameType type = args.table == "three-cushion" ? GameType::PRACTICE_WORLD_LARGE_CUSHION3
                          : args.table == "four-ball"
                              ? GameType::PRACTICE_KOR_MEDIUM_BALL4
                              : GameType::PRACTICE_BALL8; // --table lets only these through
    // Malformed text ends the run here, before the work of building the table.
    std::vector<std::pair<int, eng::Vector2>> balls;
    if (args.balls) balls = ParseBalls(*args.balls);

    ShotSimulator::Options options;
    options.type = type;
    options.seed = args.seed;
    // Paths are used only for the picture, so they are recorded only when one is wanted.
    options.recordPaths = args.png.has_value();
    ShotSimulator sim(options);
    if (!sim.ok()) {
        std::cerr << "billiards-sim: the " << args.table
                  << " table could not be built (see the warnings below)\n";
        return 1;
    }
    if (!balls.empty()) {
        const eng::Vector3 box = sim.box().m_BoxSize;
        // The checks below treat r as a ball's radius: a centre must stay r inside the edge, and
        // two centres must be at least 2r apart. With a box 20 long and r at 0.3, |x| may reach
        // 9.7.
        const float r = sim.box().m_Radius * 0.5f;
        for (size_t i = 0; i < balls.size(); ++i) {
            const auto& [n, at] = balls[i];
            if (std::fabs(at.x) > box.x / 2 - r || std::fabs(at.y) > box.z / 2 - r)
                Bad("--balls: ball " + std::to_string(n) + " at " + F(at.x) + "," + F(at.y) +
                    " is not on the table (|x| <= " + F(box.x / 2 - r) + ", |z| <= " + F(box.z / 2 - r) +
                    ")");
            // Looking only at earlier balls tests each pair once.
            for (size_t j = 0; j < i; ++j) {
                const float dx = at.x - balls[j].second.x, dz = at.y - balls[j].second.y;
                // Compares squares, which saves the root. With r at 0.5 the limit is 1: centres 1
                // apart just touch and pass, while 0.9 apart gives 0.81 and is refused.
                if (dx * dx + dz * dz < 4 * r * r)
                    Bad("--balls: balls " + std::to_string(balls[j].first) + " and " + std::to_string(n) +
                        " overlap");
            }
        }
        if (!sim.PlaceBalls(balls)) Bad("--balls: a number is not a ball of the " + args.table + " table");
        // Placing settles the table; a ball put over a pocket's mouth has dropped in by then.
        for (const ShotSimulator::BallState& b : sim.State())
            for (const auto& [n, at] : balls)
                if (b.number == n && !b.onTable)
                    Bad("--balls: ball " + std::to_string(n) + " at " + F(at.x) + "," + F(at.y) +
                        " is over a pocket and falls in before the stroke");
        // Covers a cue ball left out of --balls as well as one that is no longer in play. Without
        // it there would be nothing to strike.
        if (!sim.CueBall() || !sim.CueBall()->IsActive())
            Bad(std::string("--balls: the cue ball (") + (type == GameType::PRACTICE_BALL8 ? "16" : "0") +
                ") must be on the table");
    }

    ShotSimulator::Stroke stroke;
    stroke.angle = args.angle;
    stroke.spin = {args.spin[0], args.spin[1]};
    stroke.power = args.power;
    stroke.cutFollow = args.cutFollow;
    const ShotSimulator::Result result = sim.Shoot(stroke);

    for (const ShotSimulator::Event& ev : result.events) {
        const U_Ball8::Event& e = ev.e;
        std::string line;
        switch (e.kind) {
        case U_Ball8::Event::Kind::BallBall:
            line = "{\"event\":\"ball-ball\",\"time\":" + F(ev.time) + ",\"balls\":[" +
                   std::to_string(e.ball) + "," + std::to_string(e.other) + "],\"point\":" + V(e.point) +
                   ",\"normal\":" + V(e.normal) + ",\"speeds\":{\"before\":[" + F(e.speedBefore) + "," +
                   F(e.otherSpeedBefore) + "],\"after\":[" + F(e.speedAfter) + "," + F(e.otherSpeedAfter) +
                   "]}}";
            break;
        // Contacts with a cushion and with a pocket's surface share one event name and differ in
        // "surface". Touching a pocket does not mean the ball fell in; that is the separate
        // "pocketed" event.
        case U_Ball8::Event::Kind::Cushion:
        case U_Ball8::Event::Kind::Pocket:
            line = "{\"event\":\"ball-cushion\",\"time\":" + F(ev.time) + ",\"balls\":[" +
                   std::to_string(e.ball) + "],\"surface\":\"" +
                   (e.kind == U_Ball8::Event::Kind::Pocket ? "pocket" : "cushion") +
                   "\",\"point\":" + V(e.point) + ",\"normal\":" + V(e.normal) + ",\"speeds\":{\"before\":[" +
                   F(e.speedBefore) + "],\"after\":[" + F(e.speedAfter) + "]}}";
            break;
        case U_Ball8::Event::Kind::Pocketed:
            line = "{\"event\":\"pocketed\",\"time\":" + F(ev.time) + ",\"balls\":[" +
                   std::to_string(e.ball) + "],\"point\":" + V(e.point) + "}";
            break;
        }
        std::cout << line << "\n";
    }
    // Built as one string and printed last. "stopped" tells whether the balls had come to rest
    // when the simulation ended.
    std::string final = "{\"final\":{\"balls\":[";
    for (size_t i = 0; i < result.balls.size(); ++i) {
        const auto& b = result.balls[i];
        final += std::string(i ? "," : "") + "{\"number\":" + std::to_string(b.number) +
                 ",\"position\":" + V(b.position) + ",\"onTable\":" + (b.onTable ? "true" : "false") + "}";
    }
    final += "],\"time\":" + F(result.time) + ",\"steps\":" + std::to_string(result.steps) +
             ",\"stopped\":" + (result.stopped ? "true" : "false") + "}}";
    // endl flushes, so the complete result is out before the picture is tried and may fail.
    std::cout << final << std::endl;

    if (args.png) {
        const std::optional<TableData> table = TableData::Load(args.table);
        if (!table) return 1;
        std::vector<TopViewImage::Ball> drawn;
        // The recorded paths are stored by frame, with one position per ball, while the picture
        // needs them by ball. Index i means the same ball in result.balls and in a frame, so the
        // order of neither may change.
        for (size_t i = 0; i < result.balls.size(); ++i) {
            TopViewImage::Ball b{result.balls[i].number, {}, result.balls[i].onTable};
            for (const auto& frame : sim.paths())
                if (i < frame.size() && frame[i].y > -0.5f) b.path.push_back(frame[i]);
            drawn.push_back(std::move(b));
        }
        std::string error;
        if (!TopViewImage::Write(*args.png, *table, drawn, type == GameType::PRACTICE_BALL8, error)) {
            std::cerr << "billiards-sim: " << error << "\n";
            return 1;
        }
    }
    return 0;
}
