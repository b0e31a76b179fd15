// billiards-server and billiards-load as an operator starts them: a bad option ends the program
// at once with the status 2 and the one wording every billiards program uses; --help says how.

#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::ProgramOutput;

// Runs the program with a time limit: a bad option the program takes for a good one would
// otherwise start a server or a load run.
ProgramOutput Exec(const std::string& name, const std::string& args) {
    // When the limit passes, timeout itself exits with 124, so a program that kept running fails
    // the checks for 2 or 0 instead of hanging the test.
    return testsupport::RunCommand("timeout 20 " + testsupport::ProgramPath(name) + " " + args);
}

TEST(ProgramOptions, BadOptionsEndWithTwoAndTheCommonWording) {
    struct Case {
        const char* program;
        const char* args;
        const char* says;
    };
    const Case cases[] = {
        {"billiards-load", "--seconds nan", "--seconds: \"nan\" is not a finite number"},
        {"billiards-load", "--seconds inf", "--seconds: \"inf\" is not a finite number"},
        {"billiards-load", "--seconds -1", "--seconds: \"-1\" is not above 0"},
        {"billiards-load", "--seconds ten", "--seconds: \"ten\" is not a number"},
        {"billiards-load", "--rooms 0", "--rooms: \"0\" is not a whole number from 1 to 20000"},
        {"billiards-load", "--rooms 2x", "--rooms: \"2x\" is not a whole number"},
        {"billiards-load", "--rate 5000", "--rate: \"5000\" is not from 0 to 1000"},
        {"billiards-load", "--threads -2", "--threads: \"-2\" is not a whole number"},
        {"billiards-load", "--frobnicate", "The following argument was not expected: --frobnicate"},
        {"billiards-load", "--rooms", "--rooms: 1 required"},
        {"billiards-load", "--server garbage", "--server: \"garbage\" is not an address ws://host:port/"},
        {"billiards-load", "--server ws://host:99999/", "--server: \"ws://host:99999/\" is not an address"},
        {"billiards-load", "--processes -1", "--processes: \"-1\" is not a whole number"},
        {"billiards-server", "--port 70000", "--port: \"70000\" is not a whole number from 0 to 65535"},
        {"billiards-server", "--frobnicate", "The following argument was not expected: --frobnicate"},
        {"billiards-server", "--data-dir", "--data-dir: 1 required"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(std::filesystem::exists(testsupport::ProgramPath(c.program)))
            << testsupport::ProgramPath(c.program);
        const ProgramOutput r = Exec(c.program, c.args);
        EXPECT_EQ(r.status, 2) << c.program << " " << c.args << " said: " << r.err;
        EXPECT_NE(r.err.find(std::string(c.program) + ": " + c.says), std::string::npos)
            << c.program << " " << c.args << " said: " << r.err;
        EXPECT_NE(r.err.find(std::string("(see ") + c.program + " --help)"), std::string::npos) << r.err;
    }
}

TEST(ProgramOptions, HelpNamesEveryOption) {
    const struct {
        const char* program;
        std::vector<const char*> options;
    } cases[] = {
        {"billiards-load", {"--rooms", "--seconds", "--rate", "--threads", "--processes", "--server"}},
        {"billiards-server", {"--config", "--port", "--data-dir", "--db", "BILLIARDS_PORT"}},
    };
    for (const auto& c : cases) {
        const ProgramOutput r = Exec(c.program, "--help");
        EXPECT_EQ(r.status, 0) << c.program;
        for (const char* option : c.options)
            EXPECT_NE(r.out.find(option), std::string::npos) << c.program << " --help lacks " << option;
    }
}

} // namespace
