// POSIX implementation (Linux, Android, iOS and the web toolchain's file system all have
// mkstemp, fsync and an atomic rename within one folder).

#include "engine/storage/AtomicFile.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {
namespace {

// Callers pass an errno value they have already picked up, so a later system call cannot change
// the message.
std::string Reason(int err) {
    return std::error_code(err, std::generic_category()).message();
}

// One write may take only part of the data, so the loop drops what was accepted and offers the
// rest: of 10000 bytes with 4096 taken, 5904 remain. Empty data succeeds without a call. After
// false, errno still holds the cause.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            // A signal arrived before anything was written, so the same bytes are offered again.
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Makes the rename itself durable; a folder that cannot be opened or synced is no error
// (some file systems do not support it), the data is already on disk.
void SyncFolder(const std::string& folder) {
    // A path without a folder part lives in the working directory, hence ".".
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

} // namespace

bool AtomicFile::Write(const std::string& path, std::string_view contents, std::string& error) {
    namespace fs = std::filesystem;
    const std::string folder = fs::path(path).parent_path().string();
    if (!folder.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) {
            error = "cannot create the folder " + folder + ": " + ec.message();
            return false;
        }
    }

    std::string temp = path + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot create a temporary file next to " + path + ": " + Reason(errno);
        return false;
    }
    auto fail = [&](const std::string& what, int err) {
        error = what + ": " + Reason(err);
        ::unlink(temp.c_str());
        return false;
    };
    // mkstemp makes it owner-only already; said once more so that no umask or libc changes it.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || !WriteAll(fd, contents) || ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return fail("cannot write " + temp, err);
    }
    if (::close(fd) != 0) return fail("cannot write " + temp, errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot replace " + path, errno);
    SyncFolder(folder);
    return true;
}

AtomicFile::ReadResult AtomicFile::Read(const std::string& path, std::string& contents, std::string& error,
                                        std::size_t maxBytes) {
    contents.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Missing leaves `error` unset, so callers can tell a first start from a fault.
        if (errno == ENOENT) return ReadResult::Missing;
        error = "cannot open " + path + ": " + Reason(errno);
        return ReadResult::Failed;
    }
    struct stat st {};
    // A folder can also be opened for reading, so the type is checked on the open descriptor
    // before any read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = path + " is not a regular file";
        return ReadResult::Failed;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "cannot read " + path + ": " + Reason(errno);
            ::close(fd);
            return ReadResult::Failed;
        }
        if (n == 0) break;
        // Tested before appending, so `contents` never exceeds the limit and a file of exactly
        // `maxBytes` passes. With a limit of 20000, reads of 16384 and 4000 bytes fail at the
        // second, and the first stays in `contents`; use it only after Ok.
        if (contents.size() + static_cast<std::size_t>(n) > maxBytes) {
            error = path + " is larger than " + std::to_string(maxBytes) + " bytes";
            ::close(fd);
            return ReadResult::Failed;
        }
        contents.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ReadResult::Ok;
}

} // namespace eng
