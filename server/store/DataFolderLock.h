#pragma once
// The server's hold on its data folder: an exclusive lock on the file server.lock inside it,
// kept while the object lives, so that a second server pointed at the same folder refuses to
// start instead of writing the same files. The kernel drops the lock when the process ends,
// however it ends.

#include <string>

namespace srv {

class DataFolderLock {
public:
    // Creates the folder when needed and takes the lock. Throws StoreError naming the folder
    // and the cause (another server holds it, or the system's reason).
    explicit DataFolderLock(const std::string& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    const std::string& LockFile() const { return m_LockFile; }

private:
    std::string m_LockFile;
    int m_Fd = -1;
};

} // namespace srv
