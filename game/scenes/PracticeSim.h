#pragma once
// The practice mode of billiards-sim: plays a practice game of one table headless and prints
// one JSON object per shot and a last summary object, each on its own line.
//
//   billiards-sim --practice --table three-cushion|four-ball|eight-ball [--shots N] [--seed S]
//                 [--input direct|touch]
//
// The strokes are chosen as a player might (PracticeDriver::SuggestStroke) from the seeded
// generator; the eight-ball rack comes from the same seed. Bad arguments give a message on
// `err` and the exit status 2.

#include "engine/core/Log.h"

#include <iosfwd>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Whether the arguments ask for the practice mode (they contain "--practice").
bool IsPracticeSim(const std::vector<std::string>& args);
// Runs it; `args` are the program's arguments without its name. Returns the exit status.
int RunPracticeSim(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// billiards-sim's log: the game's info lines are dropped so they never mix with the JSON
// output; each distinct warning or error is kept with how often it came and written once on
// `err`, with its count, when the tally goes out of scope (at the end of the run).
class LogTally : public eng::LogSink {
public:
    explicit LogTally(std::ostream& err);
    ~LogTally() override;
    LogTally(const LogTally&) = delete;
    LogTally& operator=(const LogTally&) = delete;

    void Write(eng::LogLevel level, std::string_view line) override;

private:
    std::ostream& m_Err;
    std::mutex m_Mutex;
    struct Line {
        eng::LogLevel level;
        std::string text;
        int count;
    };
    std::vector<Line> m_Lines;                                       // first seen first
    std::map<std::pair<eng::LogLevel, std::string>, size_t> m_Index; // into m_Lines
};

// The settings folder billiards-sim runs with, so that a run never reads or writes the player's
// own settings: the folder $BILLIARDS_CONFIG_DIR names when it is set, else a fresh folder in
// the system's temporary folder, set as $BILLIARDS_CONFIG_DIR and removed with everything in it
// when this object goes. Make it before anything reads the settings.
class ScratchSettingsDir {
public:
    ScratchSettingsDir();
    ~ScratchSettingsDir();
    ScratchSettingsDir(const ScratchSettingsDir&) = delete;
    ScratchSettingsDir& operator=(const ScratchSettingsDir&) = delete;

    // Empty when the folder could not be made (`error` says why); the caller should stop.
    const std::string& path() const { return m_Path; }
    const std::string& error() const { return m_Error; }

private:
    std::string m_Path, m_Error;
    bool m_Owned = false;
};
