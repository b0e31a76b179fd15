#pragma once
// Shared by the game-state, shot, HUD and practice tests: the stored settings go to a
// throw-away folder (the game state saves the language at creation), and a few helpers that
// read the table of a practice game.

#include "engine/core/Log.h"
#include "game/scenes/PracticeDriver.h"
#include "game/table/D_MapBox.h"
#include "game/table/U_Ball.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace practice_test {

class ConfigDirEnvironment : public testing::Environment {
public:
    void SetUp() override {
        m_Dir = std::filesystem::temp_directory_path() / ("billiards-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Dir);
        ::setenv("BILLIARDS_CONFIG_DIR", m_Dir.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(m_Dir, ec);
    }

private:
    std::filesystem::path m_Dir;
};

inline testing::Environment* const kConfigDir = testing::AddGlobalTestEnvironment(new ConfigDirEnvironment);

// The game's log off the test output (the practice start writes a line or two per shot).
class QuietLog {
public:
    QuietLog() = default;
    eng::LogCapture capture;
};

// A ball of the rack by its number, or none.
inline U_Ball* BallNumbered(PracticeDriver& d, int number) {
    for (U_Ball* b : d.balls())
        if (b && b->m_BallNumber == number) return b;
    return nullptr;
}

// Puts a ball at a table point (x, z), at rest on the bed.
inline void PlaceBall(U_Ball* b, float x, float z) {
    D_MapBox* box = D_MapBox::S();
    float y = box ? box->m_Radius * 0.5f : 0.3075f;
    b->gameObject()->SetActive(true);
    b->Stop();
    b->SetPosition({x, y, z});
}

} // namespace practice_test
