#pragma once
// The project's programs as a test runs them: found next to the test's own build (build/bin) and
// run through the shell, with the exit status, standard output and standard error captured.

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

// build/bin/<name>, beside the folder of this test program.
inline std::string ProgramPath(const std::string& name) {
    std::array<char, 4096> buf{};
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    const std::filesystem::path self(std::string(buf.data(), n > 0 ? static_cast<size_t>(n) : 0));
    return (self.parent_path().parent_path() / "bin" / name).string();
}

struct ProgramOutput {
    int status = -1; // the exit status; -1 when the program did not exit (a signal) or did not start
    std::string out, err;
};

// Runs a shell command line; its standard error goes through a file of this process's own.
inline ProgramOutput RunCommand(const std::string& command) {
    const std::filesystem::path errFile =
        std::filesystem::temp_directory_path() / ("billiards-test-stderr-" + std::to_string(getpid()));
    ProgramOutput r;
    FILE* p = popen((command + " 2>" + errFile.string()).c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;)
        r.out.append(buf.data(), n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream f(errFile);
    std::stringstream s;
    s << f.rdbuf();
    r.err = s.str();
    std::error_code ec;
    std::filesystem::remove(errFile, ec);
    return r;
}

} // namespace testsupport
