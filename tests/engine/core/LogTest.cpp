/*
 * Checks that a capture counts log lines by text and level, and that lines below the minimum level
 * never reach it.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>

using eng::Log;
using eng::LogCapture;
using eng::LogLevel;

TEST(Log, CaptureSeesLinesByLevelAndMinimumLevelDropsLowerOnes) {
    LogCapture capture;
    Log::Info("Result : SUCCESS");
    Log::Warning("TurnCount Error");
    Log::Error("socket closed");
    EXPECT_EQ(capture.Count("Result : "), 1);
    EXPECT_EQ(capture.Count("TurnCount", LogLevel::Warning), 1);
    EXPECT_EQ(capture.Count("TurnCount", LogLevel::Info), 0);
    EXPECT_TRUE(capture.Contains("socket"));

    Log::SetMinimumLevel(LogLevel::Warning);
    Log::Info("dropped");
    Log::Warning("kept");
    // The level is set by a static call, so it is put back for later tests.
    Log::SetMinimumLevel(LogLevel::Info);
    EXPECT_FALSE(capture.Contains("dropped"));
    EXPECT_TRUE(capture.Contains("kept"));
}
