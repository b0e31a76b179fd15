/*
 * Takes an exclusive flock on a file in the data folder for the object's lifetime, creating folder
 * and file as needed.
 */
#include "server/store/DataFolderLock.h"

#include "server/store/AccountStore.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace srv {

DataFolderLock::DataFolderLock(const std::string& folder)
    : m_LockFile((std::filesystem::path(folder) / "server.lock").string()) {
    std::error_code ec;
    // An existing folder returns false with no error set, so only false together with an error
    // counts as failure.
    if (!std::filesystem::create_directories(folder, ec) && ec)
        throw StoreError("cannot create data folder " + folder + ": " + ec.message());
    m_Fd = ::open(m_LockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_Fd < 0)
        throw StoreError("data folder " + folder + " is not writable: cannot open " + m_LockFile + ": " +
                         std::strerror(errno));
    if (::flock(m_Fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close may overwrite errno.
        int err = errno;
        ::close(m_Fd);
        m_Fd = -1;
        if (err == EWOULDBLOCK)
            throw StoreError("data folder " + folder + " is in use by another server (it holds " +
                             m_LockFile + "); give each server a folder of its own");
        throw StoreError("cannot lock data folder " + folder + " (" + m_LockFile +
                         "): " + std::strerror(err));
    }
}

DataFolderLock::~DataFolderLock() {
    // Closing the descriptor releases the lock. The file stays on disk: if it were unlinked, a
    // second server could lock a fresh file of the same name.
    if (m_Fd >= 0) ::close(m_Fd);
}

} // namespace srv
