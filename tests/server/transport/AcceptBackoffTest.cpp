// The port when descriptors run out: billiards-server under a small open-file limit, filled
// with idle connections. It must say so once, wait between attempts instead of spinning, and
// accept again once descriptors are free.

#include "tests/server/ServerProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <regex>

using testsupport::ServerProcess;

namespace {

int ConnectTo(std::uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A GET on a fresh connection: the status line, or empty when nothing came within `timeout`.
std::string Get(std::uint16_t port, const std::string& target, std::chrono::milliseconds timeout) {
    int fd = ConnectTo(port);
    if (fd < 0) return {};
    std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::string reply;
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        pollfd pfd{fd, POLLIN, 0};
        char buf[4096];
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (reply.find("\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline &&
               poll(&pfd, 1, 50) >= 0) {
            if (!(pfd.revents & POLLIN)) continue;
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            reply.append(buf, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    return reply.substr(0, reply.find("\r\n"));
}

std::int64_t Number(const std::string& line, const std::string& key) {
    std::smatch m;
    if (!std::regex_search(line, m, std::regex("\"" + key + "\":(-?[0-9]+)"))) return -2;
    return std::stoll(m[1]);
}

TEST(AcceptBackoffTest, OutOfDescriptorsTheListenerBacksOffLogsOnceAndRecovers) {
    // Soft below hard: the server raises it and says so when it starts.
    ServerProcess server({.env = {{"BILLIARDS_MAX_CONNECTIONS_PER_ADDRESS", "1000"}},
                          .openFilesSoft = 48,
                          .openFilesHard = 64});
    ASSERT_TRUE(server.Started());
    server.ReadInBackground();
    ASSERT_TRUE(testsupport::WaitFor([&] { return !server.Lines("\"server.start\"").empty(); }));
    std::string start = server.Lines("\"server.start\"").front();
    EXPECT_EQ(Number(start, "open_files"), 64) << start;
    EXPECT_EQ(Number(start, "open_files_raised_from"), 48) << start;
    ASSERT_EQ(Get(server.Port(), "/serverinfo", std::chrono::seconds(5)), "HTTP/1.1 200 OK");

    // More idle connections than the server has descriptors left: the rest wait in the backlog.
    std::vector<int> idle;
    for (int i = 0; i < 100; ++i) {
        int fd = ConnectTo(server.Port());
        ASSERT_GE(fd, 0) << "connection " << i;
        idle.push_back(fd);
    }
    ASSERT_TRUE(testsupport::WaitFor([&] { return server.Count("\"accept.failing\"") > 0; }))
        << "no accept.failing line; the log so far:\n"
        << server.Text();
    EXPECT_NE(server.Lines("\"accept.failing\"").front().find("Too many open files"), std::string::npos)
        << server.Lines("\"accept.failing\"").front();
    // Waiting, not spinning: a listener that retries at once burns a whole core here.
    double cpuBefore = server.CpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LT(server.CpuSeconds() - cpuBefore, 0.3);
    EXPECT_TRUE(server.Alive());
    EXPECT_EQ(server.Count("\"accept.failing\""), 1) << "one line per episode, not per attempt";

    // Descriptors free again: accepting resumes, and the end of the episode is logged with its count.
    // (The connections left in the backlog may fill the descriptors again for a moment: that
    // is an episode of its own.)
    for (int fd : idle)
        close(fd);
    EXPECT_EQ(Get(server.Port(), "/serverinfo", std::chrono::seconds(5)), "HTTP/1.1 200 OK");
    ASSERT_TRUE(testsupport::WaitFor([&] { return server.Count("\"accept.resumed\"") > 0; }));
    std::string resumed = server.Lines("\"accept.resumed\"").front();
    // About two seconds of failing with waits doubling from 10 ms to 1 s: about ten attempts.
    std::int64_t attempts = Number(resumed, "failed_attempts");
    EXPECT_GE(attempts, 2) << resumed;
    EXPECT_LE(attempts, 30) << resumed;
    EXPECT_EQ(server.Terminate(), 0);
}

} // namespace
