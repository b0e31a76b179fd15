#include "game/bot/LocalServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace bot {
namespace fs = std::filesystem;

std::string LocalServer::Program() {
    std::array<char, 4096> buf{};
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    const fs::path self(std::string(buf.data(), n > 0 ? static_cast<size_t>(n) : 0));
    fs::path beside = self.parent_path() / "billiards-server";
    if (fs::exists(beside)) return beside.string();
    return (self.parent_path().parent_path() / "bin" / "billiards-server").string(); // a test's build tree
}

LocalServer::LocalServer(const std::string& config, double startSeconds) {
    const std::string program = Program();
    if (access(program.c_str(), X_OK) != 0) {
        m_Error = "cannot run " + program + " (build the target billiards-server)";
        return;
    }
    std::string pattern = (fs::temp_directory_path() / "billiards-bot-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        m_Error = "cannot make a temporary folder in " + fs::temp_directory_path().string();
        return;
    }
    m_Dir = pattern;
    const std::string configFile = m_Dir + "/config.json";
    std::ofstream(configFile) << config;
    std::vector<std::string> args = {
        program,    "--port",  "0", "--data-dir", m_Dir, "--db", "sqlite:" + m_Dir + "/accounts.sqlite3",
        "--config", configFile};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The log goes to a file of the folder, so that a server logging faster than anyone reads
    // never waits on a pipe; it is read from there.
    const std::string logFile = m_Dir + "/server.log";
    const int logFd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    m_Out = open(logFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (logFd < 0 || m_Out < 0) {
        m_Error = "cannot write " + logFile;
        if (logFd >= 0) close(logFd);
        return;
    }
    const pid_t parent = getpid();
    m_Pid = fork();
    if (m_Pid == 0) {
        // The server ends with the program that started it, even one killed outright (the
        // signal comes when the starting thread ends: LocalServer.h).
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
        dup2(logFd, STDOUT_FILENO);
        dup2(logFd, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(logFd);
    if (m_Pid < 0) {
        m_Error = "fork failed";
        return;
    }
    const std::string ready = "listening on ";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(startSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        ReadLog(100);
        const auto at = m_Log.find(ready);
        if (at != std::string::npos && m_Log.find('\n', at) != std::string::npos) {
            const std::string rest = m_Log.substr(at + ready.size());
            m_Address = rest.substr(0, rest.find('\n'));
            return;
        }
        if (!Alive()) break;
    }
    ReadLog(50);
    std::string log = m_Log.size() > 2000 ? m_Log.substr(m_Log.size() - 2000) : m_Log;
    m_Error = Alive() ? "billiards-server did not report its address in time: " + log
                      : "billiards-server did not start: " + log;
}

void LocalServer::ReadLog(int ms) {
    if (m_Out < 0) return;
    char buf[65536];
    const ssize_t n = read(m_Out, buf, sizeof buf);
    if (n > 0)
        m_Log.append(buf, static_cast<size_t>(n));
    else if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool LocalServer::Alive() {
    if (m_Pid <= 0 || m_Exited) return false;
    int status = 0;
    if (waitpid(m_Pid, &status, WNOHANG) == m_Pid) m_Exited = true;
    return !m_Exited;
}

LocalServer::~LocalServer() {
    if (Alive()) {
        kill(m_Pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (Alive() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (Alive()) {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
    }
    if (m_Out >= 0) close(m_Out);
    std::error_code ec;
    if (!m_Dir.empty()) fs::remove_all(m_Dir, ec);
}

double LocalServer::CpuSeconds() const {
    return ProcessCpuSeconds(m_Pid);
}
long LocalServer::ResidentKiB() const {
    return ProcessResidentKiB(m_Pid);
}

double ProcessCpuSeconds(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i)
        if (i >= 14) ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long ProcessResidentKiB(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(f, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

} // namespace bot
