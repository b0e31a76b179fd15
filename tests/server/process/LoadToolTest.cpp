// billiards-load against servers that cannot carry a run: it stops at once with the reason
// (nothing listening, no such host, the server's limit of connections per address, a server
// that dies), and an interrupted run leaves neither its server nor its temporary folder behind;
// and its match mode, which plays whole matches against its own server.

#include "tests/server/ServerProcess.h"
#include "tests/support/RunProgram.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <regex>

using testsupport::ProgramOutput;
using testsupport::ServerProcess;

namespace {

// The time limit turns the old behaviour (two minutes of silence) into a failure.
ProgramOutput Load(const std::string& args, const std::string& before = {}) {
    return testsupport::RunCommand(before + "timeout 60 " + testsupport::ProgramPath("billiards-load") + " " +
                                   args);
}

// A port on 127.0.0.1 where nothing listens.
int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

TEST(LoadToolTest, AServerThatCannotCarryTheRunEndsItAtOnceWithTheReason) {
    ServerProcess limited({.env = {{"BILLIARDS_MAX_CONNECTIONS_PER_ADDRESS", "4"}}});
    ASSERT_TRUE(limited.Started());
    limited.ReadInBackground();
    const struct {
        std::string args;
        const char* says;
    } cases[] = {
        {"--rooms 2 --server ws://127.0.0.1:" + std::to_string(FreePort()) + "/", "Connection refused"},
        {"--rooms 2 --server ws://no-such-host.invalid:7350/", "cannot resolve no-such-host.invalid"},
        {"--rooms 10 --server " + limited.Address(), "max_connections_per_address"},
    };
    for (const auto& c : cases) {
        auto began = std::chrono::steady_clock::now();
        ProgramOutput r = Load(c.args + " --seconds 1");
        double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        EXPECT_EQ(r.status, 1) << c.args << " said: " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << " said: " << r.err;
        EXPECT_LT(took, 15) << c.args;
    }
}

TEST(LoadToolTest, AServerThatDiesDuringTheRunEndsItWithTheReason) {
    ServerProcess server({.env = {{"BILLIARDS_MAX_CONNECTIONS_PER_ADDRESS", "100"}}});
    ASSERT_TRUE(server.Started());
    server.ReadInBackground();
    auto began = std::chrono::steady_clock::now();
    ProgramOutput r = Load("--rooms 5 --seconds 30 --server " + server.Address(),
                           "(sleep 2; kill -KILL " + std::to_string(server.Pid()) + ") & ");
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("the server went away"), std::string::npos) << r.err;
    EXPECT_LT(took, 15);
}

TEST(LoadToolTest, AnInterruptedRunStopsItsServerAndRemovesItsFolder) {
    // SIGINT after a few seconds of sending, as an operator's Ctrl-C.
    ProgramOutput r = Load("--rooms 5 --seconds 60", "timeout -s INT 4 ");
    EXPECT_NE(r.err.find("interrupted"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("billiards-load: sending: "), std::string::npos) << "a progress line each second\n"
                                                                          << r.err;
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(r.out, m, std::regex("pid ([0-9]+), data in (/tmp/billiards-load\\.[A-Za-z0-9]+)")))
        << r.out;
    EXPECT_FALSE(std::filesystem::exists(m[2].str())) << m[2].str();
    pid_t serverPid = std::stoi(m[1].str());
    EXPECT_TRUE(testsupport::WaitFor([&] { return kill(serverPid, 0) != 0; })) << "its server still runs";
}

// A short match run: matches of two turns at four results a second, so that several end
// within the window. It must report finished matches and the turns' latencies (their values
// are not judged here; the figures come from full runs).
TEST(LoadToolTest, TheMatchModePlaysMatchesToTheirEndAndTimesTheTurns) {
    ProgramOutput r = Load("--matches 3 --win-point 1 --turn-rate 4 --seconds 3");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        r.out, m, std::regex("matches started ([0-9]+), finished ([0-9]+): ([0-9.]+) matches/s")))
        << r.out;
    EXPECT_GT(std::stoi(m[2].str()), 3) << "each table plays several matches\n" << r.out;
    EXPECT_GT(std::stod(m[3].str()), 0.0);
    ASSERT_TRUE(
        std::regex_search(r.out, m, std::regex("TURN_RESULT sent ([0-9]+), TURN_NEXT received ([0-9]+)")))
        << r.out;
    EXPECT_GT(std::stoi(m[1].str()), 0);
    EXPECT_EQ(m[1].str(), m[2].str()) << "every result answered";
    ASSERT_TRUE(std::regex_search(
        r.out, m,
        std::regex("TURN_RESULT -> TURN_NEXT latency ms: p50 ([0-9.]+)  p99 ([0-9.]+)  max ([0-9.]+)")))
        << r.out;
    EXPECT_GT(std::stod(m[3].str()), 0.0) << "latencies were measured";
    EXPECT_LE(std::stod(m[1].str()), std::stod(m[3].str()));
    EXPECT_NE(r.out.find("server: CPU"), std::string::npos) << r.out;
}

} // namespace
