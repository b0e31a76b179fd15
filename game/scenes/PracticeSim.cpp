#include "game/scenes/PracticeSim.h"

#include "engine/core/Log.h"
#include "game/scenes/PracticeDriver.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <ostream>
#include <sstream>

namespace {

using Json = nlohmann::ordered_json;

const char* kUsage =
    "usage: billiards-sim --practice --table three-cushion|four-ball|eight-ball [--shots N] [--seed S]\n"
    "  plays a practice game headless; one JSON line per shot, then a summary line\n"
    "  --shots N  strokes to play (1..10000, default 20)\n"
    "  --seed S   seed of the strokes and of the eight-ball rack (0..2^64-1, default 1)\n";

// A float as JSON, rounded to 4 decimals so the text reads as the value it is.
Json Num(float v) {
    return std::round(static_cast<double>(v) * 10000.0) / 10000.0;
}

template <class T> bool ParseInt(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

struct SimOptions {
    GameType type = GameType::PRACTICE_WORLD_LARGE_CUSHION3;
    int shots = 20;
    std::uint64_t seed = 1;
};

bool Parse(const std::vector<std::string>& args, SimOptions& o, std::string& why) {
    bool table = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                why = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--practice") continue;
        if (a == "--table") {
            if (!value(v)) return false;
            if (v == "three-cushion")
                o.type = GameType::PRACTICE_WORLD_LARGE_CUSHION3;
            else if (v == "four-ball")
                o.type = GameType::PRACTICE_KOR_MEDIUM_BALL4;
            else if (v == "eight-ball")
                o.type = GameType::PRACTICE_BALL8;
            else {
                why = "unknown table \"" + v + "\"";
                return false;
            }
            table = true;
        } else if (a == "--shots") {
            if (!value(v)) return false;
            if (!ParseInt(v, o.shots) || o.shots < 1 || o.shots > 10000) {
                why = "--shots wants a whole number from 1 to 10000, not \"" + v + "\"";
                return false;
            }
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!ParseInt(v, o.seed)) {
                why = "--seed wants a whole number from 0 to 2^64-1, not \"" + v + "\"";
                return false;
            }
        } else {
            why = "unknown argument \"" + a + "\"";
            return false;
        }
    }
    if (!table) {
        why = "--table is missing";
        return false;
    }
    return true;
}

// The game's log stays off the JSON output; warnings and errors still reach standard error.
class QuietLog : public eng::LogSink {
public:
    explicit QuietLog(std::ostream& err) : m_Err(err) { eng::Log::AddSink(this); }
    ~QuietLog() override { eng::Log::RemoveSink(this); }
    void Write(eng::LogLevel level, std::string_view line) override {
        if (level == eng::LogLevel::Error) m_Err << line << '\n';
    }

private:
    std::ostream& m_Err;
};

} // namespace

bool IsPracticeSim(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a == "--practice") return true;
    return false;
}

int RunPracticeSim(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") {
            out << kUsage;
            return 0;
        }
    SimOptions o;
    std::string why;
    if (!Parse(args, o, why)) {
        err << "billiards-sim: " << why << "\n" << kUsage;
        return 2;
    }
    QuietLog quiet(err);
    PracticeDriver driver(PracticeDriver::Options::For(o.type, o.seed));
    if (!driver.Start()) {
        err << "billiards-sim: " << driver.error() << "\n";
        return 1;
    }
    eng::Random random(o.seed);
    std::map<std::string, int> results;
    int restarts = 0, unclosed = 0;
    PracticeDriver::Shot last;
    for (int n = 1; n <= o.shots; ++n) {
        PracticeDriver::Stroke stroke = driver.SuggestStroke(random);
        PracticeDriver::Shot shot = driver.Play(stroke);
        if (!shot.m_Struck) {
            err << "billiards-sim: shot " << n << " could not be played (the table was not ready)\n";
            return 1;
        }
        if (!shot.m_Closed) ++unclosed;
        if (shot.m_Restarted) ++restarts;
        std::string name = CushionName(shot.m_Result);
        results[name] += 1;
        Json line;
        line["shot"] = n;
        line["stroke"] = {{"angle", Num(shot.m_Heading)},
                          {"spin", {Num(stroke.m_Spin.x), Num(stroke.m_Spin.y)}},
                          {"power", Num(stroke.m_Power)},
                          {"speed", Num(shot.m_Speed)},
                          {"cut_follow", Num(stroke.m_CutFollow)}};
        line["result"] = name;
        line["cue_ball"] = shot.m_CueBall;
        line["contacts"] = shot.m_CueHits;
        line["pocketed"] = shot.m_Pocketed;
        line["stats"] = {{"inning", shot.m_Inning}, {"points", shot.m_Points}, {"average", shot.m_Average}};
        line["seconds"] = Num(shot.m_Seconds);
        if (!shot.m_Toasts.empty()) line["messages"] = shot.m_Toasts;
        if (shot.m_BallInHand) line["ball_in_hand"] = true;
        if (shot.m_Restarted) line["restarted"] = true;
        if (!shot.m_Closed) line["closed"] = false;
        out << line.dump() << '\n';
        last = shot;
    }
    Json summary;
    summary["summary"] = {{"table", GameTypeName(o.type)},
                          {"shots", o.shots},
                          {"seed", o.seed},
                          {"inning", last.m_Inning},
                          {"points", last.m_Points},
                          {"average", last.m_Average},
                          {"results", results},
                          {"games_ended", restarts},
                          {"unclosed", unclosed}};
    out << summary.dump() << '\n';
    return unclosed == 0 ? 0 : 1;
}
