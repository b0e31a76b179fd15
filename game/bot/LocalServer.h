#pragma once
// A billiards-server of this build run as a child process for the bot's demo and load runs: the
// program beside the running one (bin/billiards-server), on a fresh SQLite database in a
// temporary folder of its own, on a free port of 127.0.0.1, with the settings given as its
// configuration file and its log in the folder's server.log. It is stopped (SIGTERM, then SIGKILL) and its
// folder removed when this object goes, and gets SIGTERM when the thread that made it ends
// (the program killed outright included): make it on a thread that outlives it.

#include <sys/types.h>

#include <string>
#include <vector>

namespace bot {

class LocalServer {
public:
    // `config`: the text of the --config file (a JSON object of server settings; "bind" should
    // be "127.0.0.1").
    explicit LocalServer(const std::string& config, double startSeconds = 10);
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    // Listening: the address to sign in at ("ws://127.0.0.1:PORT/"); empty when it did not
    // start (then error() says why).
    const std::string& address() const { return m_Address; }
    const std::string& error() const { return m_Error; }
    pid_t pid() const { return m_Pid; }
    bool Alive();
    // The server's CPU time so far (user + system, seconds) and its resident memory (KiB).
    double CpuSeconds() const;
    long ResidentKiB() const;
    // The path of billiards-server beside this program.
    static std::string Program();

private:
    void ReadLog(int ms);

    std::string m_Dir, m_Address, m_Error, m_Log;
    pid_t m_Pid = -1;
    int m_Out = -1;
    bool m_Exited = false;
};

// The CPU time (user + system, seconds) and resident memory (KiB) of a process, from /proc.
double ProcessCpuSeconds(pid_t pid);
long ProcessResidentKiB(pid_t pid);

} // namespace bot
