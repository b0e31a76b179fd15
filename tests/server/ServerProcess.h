#pragma once
// billiards-server as an operator runs it: the program next to this test's build (build/bin),
// started as a child process with a fresh SQLite database, its standard output a pipe that the
// test reads, stops reading or closes. For what only the whole program shows: signals, the log
// reader, descriptor limits.

#include "tests/server/TestSupport.h"

#include "game/online/records/J_LoginInfo.h"
#include "game/online/service/ServiceClient.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace testsupport {

inline std::string ServerProgram() {
    std::array<char, 4096> buf{};
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    const std::filesystem::path self(std::string(buf.data(), n > 0 ? static_cast<size_t>(n) : 0));
    return (self.parent_path().parent_path() / "bin" / "billiards-server").string();
}

class ServerProcess {
public:
    struct Options {
        std::vector<std::pair<std::string, std::string>> env = {}; // BILLIARDS_* settings
        rlim_t openFilesSoft = 0;                                  // 0: the test's own limits
        rlim_t openFilesHard = 0;
        std::string config = {}; // the text of a --config file; empty: no file
    };

    // `dataDir`: a folder of the test's own, kept afterwards (a restart on the same data); empty:
    // a fresh one. `db`: the --db setting; empty: SQLite in the data folder.
    explicit ServerProcess(const Options& options, const std::string& dataDir = {},
                           const std::string& db = {}) {
        static std::atomic<int> counter{0};
        m_Dir = std::filesystem::temp_directory_path() /
                ("billiards_proc_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        if (!dataDir.empty()) {
            m_Dir = dataDir;
            m_KeepDir = true;
        }
        std::filesystem::create_directories(m_Dir);
        // Everything the child needs is made before fork: after it, only exec-safe calls.
        std::vector<std::string> args = {ServerProgram(),
                                         "--port",
                                         "0",
                                         "--data-dir",
                                         m_Dir.string(),
                                         "--db",
                                         db.empty() ? "sqlite:" + (m_Dir / "accounts.sqlite3").string() : db};
        if (!options.config.empty()) {
            WriteConfig(options.config);
            args.push_back("--config");
            args.push_back(ConfigFile());
        }
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry(*e);
            bool replaced = false;
            for (const auto& [k, v] : options.env)
                replaced |= entry.rfind(k + "=", 0) == 0;
            if (!replaced) env.push_back(entry);
        }
        for (const auto& [k, v] : options.env)
            env.push_back(k + "=" + v);
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        rlimit limit{options.openFilesSoft, options.openFilesHard};
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe2 failed";
            return;
        }
        m_Pid = fork();
        if (m_Pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            if (options.openFilesSoft) setrlimit(RLIMIT_NOFILE, &limit);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(fds[1]);
        m_Out = fds[0];
        // Wait for "billiards-server listening on ws://127.0.0.1:PORT/".
        const std::string ready = "listening on ";
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            auto at = Text().find(ready);
            if (at != std::string::npos && Text().find('\n', at) != std::string::npos) {
                std::string rest = Text().substr(at + ready.size());
                m_Address = rest.substr(0, rest.find('\n'));
                m_Port =
                    static_cast<std::uint16_t>(std::atoi(m_Address.substr(m_Address.rfind(':') + 1).c_str()));
                return;
            }
            if (!ReadSome(100)) break;
        }
        ADD_FAILURE() << "billiards-server did not start (" << ServerProgram() << "): " << Text();
    }

    ~ServerProcess() {
        if (m_Pid > 0 && !m_Exited) {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
        CloseLog();
        if (m_Reader.joinable()) m_Reader.join();
        std::error_code ec;
        if (!m_KeepDir) std::filesystem::remove_all(m_Dir, ec);
    }

    bool Started() const { return m_Port != 0; }
    const std::string& Address() const { return m_Address; }
    std::uint16_t Port() const { return m_Port; }
    pid_t Pid() const { return m_Pid; }
    std::string ConfigFile() const { return (m_Dir / "config.json").string(); }
    // Replaces the --config file (whole, by a rename, as an editor saving it would).
    void WriteConfig(const std::string& text) const {
        std::string next = ConfigFile() + ".next";
        std::ofstream(next) << text;
        std::filesystem::rename(next, ConfigFile());
    }

    // From now on a thread reads the log as fast as it comes, until the program ends.
    void ReadInBackground() {
        if (m_Reader.joinable() || m_Out < 0) return;
        m_Reader = std::thread([this] {
            while (ReadSome(-1)) {
            }
        });
    }
    // The reader goes away: the program's next writes to its standard output fail.
    void CloseLog() {
        if (m_Out >= 0 && !m_Reader.joinable()) {
            close(m_Out);
            m_Out = -1;
        }
    }
    std::string Text() const {
        std::lock_guard lock(m_Mutex);
        return m_Text;
    }
    int Count(const std::string& text) const {
        std::string all = Text();
        int n = 0;
        for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++n;
        return n;
    }
    // The log lines that contain `text`.
    std::vector<std::string> Lines(const std::string& text) const {
        std::vector<std::string> out;
        std::istringstream in(Text());
        for (std::string line; std::getline(in, line);)
            if (line.find(text) != std::string::npos) out.push_back(line);
        return out;
    }

    bool Alive() {
        if (m_Exited) return false;
        int status = 0;
        if (waitpid(m_Pid, &status, WNOHANG) == m_Pid) {
            m_Exited = true;
            m_Status = status;
        }
        return !m_Exited;
    }
    // SIGTERM, then the wait for its end. The exit status, or 128 + the signal that ended it,
    // or -1 when it did not end within `timeout` (it is killed then).
    int Terminate(std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) {
        if (Alive()) kill(m_Pid, SIGTERM);
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (Alive() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (Alive()) return -1;
        if (m_Reader.joinable()) m_Reader.join();
        return WIFEXITED(m_Status) ? WEXITSTATUS(m_Status) : 128 + WTERMSIG(m_Status);
    }

    // CPU time the program has used so far (user and system), in seconds.
    double CpuSeconds() const {
        std::ifstream f("/proc/" + std::to_string(m_Pid) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        std::istringstream rest(stat.substr(stat.rfind(')') + 2));
        std::string field;
        double ticks = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i)
            if (i >= 14) ticks += std::stod(field);
        return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

private:
    // One read of what is there (waiting up to `ms`, -1: for ever); false at the end.
    bool ReadSome(int ms) {
        pollfd pfd{m_Out, POLLIN, 0};
        int ready = poll(&pfd, 1, ms);
        if (ready < 0) return errno == EINTR;
        if (ready == 0) return true;
        char buf[65536];
        ssize_t n = read(m_Out, buf, sizeof buf);
        if (n <= 0) return false;
        std::lock_guard lock(m_Mutex);
        m_Text.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    std::filesystem::path m_Dir;
    bool m_KeepDir = false;
    pid_t m_Pid = -1;
    int m_Out = -1;
    bool m_Exited = false;
    int m_Status = 0;
    std::string m_Address;
    std::uint16_t m_Port = 0;
    mutable std::mutex m_Mutex;
    std::string m_Text;
    std::thread m_Reader;
};

// One guest sign-in on the master, waiting for the lobby; the connection is closed after.
inline bool SignInOnce(const std::string& address, const std::string& userId,
                       std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    struct Listener : svc::ServiceListener {
        bool lobby = false, gone = false;
        void OnJoinedLobby() override { lobby = true; }
        void OnDisconnected(const std::string&) override { gone = true; }
    } listener;
    svc::ServiceClient client;
    client.Auth.UserId = userId;
    J_LoginInfo login;
    login.VersionCode = 100;
    login.ClientVersion = "1.0.0.100";
    client.Auth.PostData = login.ToJSON();
    client.NickName = userId;
    client.AppVersion = "1";
    client.AddListener(&listener);
    if (!client.ConnectToMaster(address)) return false;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!listener.lobby && !listener.gone && std::chrono::steady_clock::now() < deadline) {
        client.Service();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    client.Disconnect();
    return listener.lobby;
}

// The lines the server's log says it dropped, summed over its "log.dropped" lines.
inline std::int64_t DroppedReported(const std::string& text) {
    std::int64_t total = 0;
    const std::regex re("\"event\":\"log.dropped\",\"lines\":([0-9]+)");
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it)
        total += std::stoll((*it)[1]);
    return total;
}

} // namespace testsupport
