// billiards-sim: one stroke on one table, simulated headless until every ball has stopped.
// Prints one JSON object per line: each solved contact and pocketed ball as it happened, then
// the final table. See --help.

#include "engine/core/Log.h"
#include "game/scenes/PracticeSim.h"
#include "game/scenes/ShotSimulator.h"
#include "game/table/D_MapBox.h"
#include "game/table/T_BallPosition.h"
#include "game/table/TableData.h"
#include "game/table/TopViewImage.h"
#include "game/table/U_Ball.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* kUsage = R"(usage: billiards-sim --table three-cushion|four-ball|eight-ball [options]

Simulates one stroke until every ball has stopped and prints JSON lines: one per event
({"event":"ball-ball"|"ball-cushion"|"pocketed", ...}) and a last line {"final":{...}} with every
ball's number, position and whether it is on the table, the simulated time and the number of
physics steps.

  --table NAME        the table (required)
  --balls "N:X,Z;..." put only these balls on the table, at rest (x along the length, z across,
                      table units of 0.1 m from the centre); without it the table is racked as a
                      game starts. Numbers: carom 0 white, 10 yellow, 20 red (, 30 second red);
                      eight-ball 1-15 and 16 the cue ball.
  --angle DEGREES     heading of the stroke: 0 along +z, 90 along +x (default 90)
  --spin X,Y          spin point on the cue ball, each -1..1: X side (right > 0), Y high/low
                      (default 0,0)
  --power P           the shot power of the HUD, 0..1 (default 0.5), turned into speed as the cue does
  --cut-follow F      the cut/follow value, 0..1 (default 0.5)
  --seed N            the rack's random seed (default 1)
  --png FILE          also draw the top view with every ball's path
  --help              this text

Exit status: 0 done, 1 the table's data or the picture could not be read or written, 2 bad arguments.
)";

struct Args {
    std::string table;
    std::optional<std::string> balls;
    float angle = 90;
    float spinX = 0, spinY = 0;
    float power = 0.5f;
    float cutFollow = 0.5f;
    std::uint32_t seed = 1;
    std::optional<std::string> png;
};

[[noreturn]] void Bad(const std::string& message) {
    std::cerr << "billiards-sim: " << message << "\n(see billiards-sim --help)\n";
    std::exit(2);
}

float Number(const std::string& option, const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE)
        Bad(option + ": \"" + text + "\" is not a number");
    if (!std::isfinite(v)) Bad(option + ": \"" + text + "\" is not a finite number");
    return v;
}

std::pair<float, float> Pair(const std::string& option, const std::string& text) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) Bad(option + ": expected two numbers \"A,B\", got \"" + text + "\"");
    return {Number(option, text.substr(0, comma)), Number(option, text.substr(comma + 1))};
}

Args Parse(int argc, char** argv) {
    Args a;
    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i];
        if (opt == "--help" || opt == "-h") {
            std::cout << kUsage;
            std::exit(0);
        }
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) Bad(opt + " needs a value");
            return argv[++i];
        };
        if (opt == "--table")
            a.table = value();
        else if (opt == "--balls")
            a.balls = value();
        else if (opt == "--angle")
            a.angle = Number(opt, value());
        else if (opt == "--spin")
            std::tie(a.spinX, a.spinY) = Pair(opt, value());
        else if (opt == "--power")
            a.power = Number(opt, value());
        else if (opt == "--cut-follow")
            a.cutFollow = Number(opt, value());
        else if (opt == "--seed") {
            const std::string v = value();
            char* end = nullptr;
            errno = 0;
            const unsigned long long s = std::strtoull(v.c_str(), &end, 10);
            if (v.empty() || v[0] == '-' || end != v.c_str() + v.size() || errno == ERANGE ||
                s > 0xFFFFFFFFull)
                Bad("--seed: \"" + v + "\" is not a whole number from 0 to 4294967295");
            a.seed = static_cast<std::uint32_t>(s);
        } else if (opt == "--png")
            a.png = value();
        else
            Bad("unknown option \"" + opt + "\"");
    }
    if (a.table.empty()) Bad("--table is required");
    if (a.power < 0 || a.power > 1) Bad("--power must be from 0 to 1");
    if (a.cutFollow < 0 || a.cutFollow > 1) Bad("--cut-follow must be from 0 to 1");
    if (a.spinX < -1 || a.spinX > 1 || a.spinY < -1 || a.spinY > 1)
        Bad("--spin: each value must be from -1 to 1");
    return a;
}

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
        if (num.empty() || end != num.c_str() + num.size())
            Bad("--balls: \"" + num + "\" is not a ball number");
        for (const auto& [m, at] : out)
            if (m == n) Bad("--balls: ball " + num + " is given twice");
        const auto [x, z] = Pair("--balls", item.substr(colon + 1));
        out.emplace_back(static_cast<int>(n), eng::Vector2{x, z});
    }
    if (out.empty()) Bad("--balls: no balls given");
    return out;
}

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
    if (std::vector<std::string> all(argv + 1, argv + argc); IsPracticeSim(all))
        return RunPracticeSim(all, std::cout, std::cerr);
    const Args args = Parse(argc, argv);
    GameType type;
    if (args.table == "three-cushion")
        type = GameType::PRACTICE_WORLD_LARGE_CUSHION3;
    else if (args.table == "four-ball")
        type = GameType::PRACTICE_KOR_MEDIUM_BALL4;
    else if (args.table == "eight-ball")
        type = GameType::PRACTICE_BALL8;
    else
        Bad("--table: \"" + args.table + "\" is not one of three-cushion, four-ball, eight-ball");
    std::vector<std::pair<int, eng::Vector2>> balls;
    if (args.balls) balls = ParseBalls(*args.balls);

    ShotSimulator::Options options;
    options.type = type;
    options.seed = args.seed;
    options.recordPaths = args.png.has_value();
    ShotSimulator sim(options);
    if (!sim.ok()) {
        std::cerr << "billiards-sim: the " << args.table
                  << " table could not be built (see the warnings above)\n";
        return 1;
    }
    if (!balls.empty()) {
        const eng::Vector3 box = sim.box().m_BoxSize;
        const float r = sim.box().m_Radius * 0.5f;
        for (size_t i = 0; i < balls.size(); ++i) {
            const auto& [n, at] = balls[i];
            if (std::fabs(at.x) > box.x / 2 - r || std::fabs(at.y) > box.z / 2 - r)
                Bad("--balls: ball " + std::to_string(n) + " at " + F(at.x) + "," + F(at.y) +
                    " is not on the table (|x| <= " + F(box.x / 2 - r) + ", |z| <= " + F(box.z / 2 - r) +
                    ")");
            for (size_t j = 0; j < i; ++j) {
                const float dx = at.x - balls[j].second.x, dz = at.y - balls[j].second.y;
                if (dx * dx + dz * dz < 4 * r * r)
                    Bad("--balls: balls " + std::to_string(balls[j].first) + " and " + std::to_string(n) +
                        " overlap");
            }
        }
        if (!sim.PlaceBalls(balls)) Bad("--balls: a number is not a ball of the " + args.table + " table");
        if (!sim.CueBall() || !sim.CueBall()->IsActive())
            Bad(std::string("--balls: the cue ball (") + (type == GameType::PRACTICE_BALL8 ? "16" : "0") +
                ") must be on the table");
    }

    ShotSimulator::Stroke stroke;
    stroke.angle = args.angle;
    stroke.spin = {args.spinX, args.spinY};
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
    std::string final = "{\"final\":{\"balls\":[";
    for (size_t i = 0; i < result.balls.size(); ++i) {
        const auto& b = result.balls[i];
        final += std::string(i ? "," : "") + "{\"number\":" + std::to_string(b.number) +
                 ",\"position\":" + V(b.position) + ",\"onTable\":" + (b.onTable ? "true" : "false") + "}";
    }
    final += "],\"time\":" + F(result.time) + ",\"steps\":" + std::to_string(result.steps) +
             ",\"stopped\":" + (result.stopped ? "true" : "false") + "}}";
    std::cout << final << std::endl;

    if (args.png) {
        const std::optional<TableData> table = TableData::Load(args.table);
        if (!table) return 1;
        std::vector<TopViewImage::Ball> drawn;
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
