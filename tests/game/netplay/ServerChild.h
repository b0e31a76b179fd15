#pragma once
// billiards-server as a child process for the client's sign-in tests: the program beside this
// test's build (build/bin), on a free port, with a fresh SQLite database in a folder of its
// own and the given configuration file; its standard output is read on a thread so the test
// can wait for "listening on" and show the log when something fails. Killed at the end.

#include "tests/support/RunProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace netplaytest {

class ServerChild {
public:
    explicit ServerChild(const std::string& config) {
        static std::atomic<int> counter{0};
        m_Dir = std::filesystem::temp_directory_path() /
                ("billiards_signin_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(m_Dir);
        std::ofstream(m_Dir / "config.json") << config;
        std::vector<std::string> args = {testsupport::ProgramPath("billiards-server"),
                                         "--port",
                                         "0",
                                         "--data-dir",
                                         m_Dir.string(),
                                         "--db",
                                         "sqlite:" + (m_Dir / "accounts.sqlite3").string(),
                                         "--config",
                                         (m_Dir / "config.json").string()};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        m_Pid = fork();
        if (m_Pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(fds[1]);
        m_Reader = std::thread([this, fd = fds[0]] {
            char buf[4096];
            for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) {
                std::lock_guard lock(m_Mutex);
                m_Text.append(buf, static_cast<std::size_t>(n));
            }
            close(fd);
        });
        // "billiards-server listening on ws://127.0.0.1:PORT/"
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string text = Text();
            const auto at = text.find("listening on ");
            const auto end = at == std::string::npos ? at : text.find('\n', at);
            if (end != std::string::npos) {
                m_Address = text.substr(at + 13, end - at - 13);
                return;
            }
            int status = 0;
            if (waitpid(m_Pid, &status, WNOHANG) == m_Pid) {
                m_Pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    ~ServerChild() {
        if (m_Pid > 0) {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
        if (m_Reader.joinable()) m_Reader.join();
        std::error_code ec;
        std::filesystem::remove_all(m_Dir, ec);
    }

    bool Started() const { return !m_Address.empty(); }
    // " --data-dir D --db S": where `billiards-server admin` finds this server's accounts.
    std::string AdminWhere() const {
        return " --data-dir '" + m_Dir.string() + "' --db 'sqlite:" + (m_Dir / "accounts.sqlite3").string() +
               "'";
    }
    // "ws://127.0.0.1:PORT/"
    const std::string& Address() const { return m_Address; }
    std::string Text() const {
        std::lock_guard lock(m_Mutex);
        return m_Text;
    }

private:
    std::filesystem::path m_Dir;
    pid_t m_Pid = -1;
    std::string m_Address;
    mutable std::mutex m_Mutex;
    std::string m_Text;
    std::thread m_Reader;
};

} // namespace netplaytest
