#include "game/scenes/PracticeSim.h"

#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "game/scenes/PracticeDriver.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <system_error>

#include <unistd.h>

namespace {

using Json = nlohmann::ordered_json;

// A float as JSON, rounded to 4 decimals so the text reads as the value it is.
Json Num(float v) {
    return std::round(static_cast<double>(v) * 10000.0) / 10000.0;
}

struct SimOptions {
    GameType type = GameType::PRACTICE_WORLD_LARGE_CUSHION3;
    int shots = 20;
    std::uint64_t seed = 1;
    bool touch = false; // the strokes given by synthetic touches on the HUD
};

// Reads the options; returns the status to exit with when the run should not go on (0 after
// --help, 2 after a bad option, with the message on `err`).
std::optional<int> Parse(const std::vector<std::string>& args, SimOptions& o, std::ostream& out,
                         std::ostream& err) {
    CLI::App app("billiards-sim --practice: plays a practice game headless; one JSON line per shot, then a "
                 "summary line.",
                 "billiards-sim");
    bool practice = false;
    app.add_flag("--practice", practice, "play a practice game (this mode)")->required();
    std::string table;
    app.add_option("--table", table, "three-cushion, four-ball or eight-ball (required)")
        ->required()
        ->check(eng::OneOf({"three-cushion", "four-ball", "eight-ball"}));
    app.add_option("--shots", o.shots, "strokes to play, 1..10000")
        ->check(eng::WholeNumber(1, 10000))
        ->capture_default_str();
    app.add_option("--seed", o.seed, "seed of the strokes and of the eight-ball rack, 0..2^64-1")
        ->check(eng::WholeNumber(0, UINT64_MAX))
        ->capture_default_str();
    std::string input = "direct";
    app.add_option(
           "--input", input,
           "direct: the strokes set on the controls; touch: given by synthetic touches and presses on "
           "the table and the HUD")
        ->check(eng::OneOf({"direct", "touch"}))
        ->capture_default_str();
    app.footer("\nThe game's settings live in $BILLIARDS_CONFIG_DIR when it is set, else in a fresh folder\n"
               "removed at exit. Warnings and errors go to standard error once each, with their count.\n");
    if (std::optional<int> status = eng::ParseCommandLine(app, args, out, err)) return status;
    o.touch = input == "touch";
    o.type = table == "three-cushion" ? GameType::PRACTICE_WORLD_LARGE_CUSHION3
             : table == "four-ball"   ? GameType::PRACTICE_KOR_MEDIUM_BALL4
                                      : GameType::PRACTICE_BALL8; // --table lets only these through
    return std::nullopt;
}

} // namespace

bool IsPracticeSim(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a == "--practice") return true;
    return false;
}

int RunPracticeSim(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    SimOptions o;
    if (const std::optional<int> status = Parse(args, o, out, err)) return *status;
    LogTally log(err);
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
        PracticeDriver::Shot shot = o.touch ? driver.PlayByTouch(stroke) : driver.Play(stroke);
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

LogTally::LogTally(std::ostream& err) : m_Err(err) {
    eng::Log::AddSink(this);
}

LogTally::~LogTally() {
    eng::Log::RemoveSink(this);
    std::lock_guard lock(m_Mutex);
    for (const Line& l : m_Lines) {
        m_Err << "billiards-sim: " << (l.level == eng::LogLevel::Error ? "error: " : "warning: ") << l.text;
        if (l.count > 1) m_Err << " (" << l.count << " times)";
        m_Err << '\n';
    }
}

void LogTally::Write(eng::LogLevel level, std::string_view line) {
    if (level == eng::LogLevel::Info) return;
    std::lock_guard lock(m_Mutex);
    auto [it, added] = m_Index.try_emplace({level, std::string(line)}, m_Lines.size());
    if (added) m_Lines.push_back({level, std::string(line), 0});
    ++m_Lines[it->second].count;
}

ScratchSettingsDir::ScratchSettingsDir() {
    if (const char* given = std::getenv("BILLIARDS_CONFIG_DIR"); given && *given) {
        m_Path = given;
        return;
    }
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "billiards-sim.XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) {
        m_Error = "cannot make a settings folder in the temporary folder (" + pattern + ")";
        return;
    }
    m_Path = pattern;
    m_Owned = true;
    setenv("BILLIARDS_CONFIG_DIR", m_Path.c_str(), 1);
}

ScratchSettingsDir::~ScratchSettingsDir() {
    if (!m_Owned) return;
    std::error_code ec;
    std::filesystem::remove_all(m_Path, ec);
}
