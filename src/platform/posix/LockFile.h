#pragma once

#include <chrono>
#include <string>
#include <system_error>

namespace platform::posix {

// The lock file "<file>.lock" beside a file, in the format and with the rules of the lock
// files that Qt's QLockFile makes, so that an older trelvy (which used QLockFile) and this one
// keep each other out:
// - The lock is made with O_CREAT | O_EXCL and held with flock for as long as it is held.
// - It holds lines: process id, executable name, host name, machine id, boot id.
// - One whose process is gone (or is another program now, or is of an earlier boot), or that
//   is older than the stale time, is stale; a stale lock is removed only while holding
//   "<lock>.rmlock" and only when flock on it can be had, so a live holder never loses it.
// - Unlocking removes the file.
// - Nothing but a regular file at the name is a lock: a link there is never followed, and a
//   FIFO never opened so that it waits.
class LockFile {
public:
    enum class Result { Locked, Held, Failed };

    // sync: the lock's contents go to the disk before it counts as taken, as QLockFile's do; a
    // removal lock, held for an instant, need not wait for that.
    LockFile(std::string path, std::chrono::milliseconds staleAfter, bool sync = true);
    // The lock named name in the open folder (which must outlive the lock), so that it is made
    // where the file it guards is, whatever happens to the folder's path meanwhile.
    LockFile(int folder, std::string name, std::chrono::milliseconds staleAfter, bool sync = true);
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // One try, with a stale lock removed on the way. Held when another holds it; Failed with
    // the system's reason when no lock file can be made there.
    Result tryLock(std::error_code& error);
    void unlock();
    bool isLocked() const { return m_fd >= 0; }
    // As given: a path, or a name in the folder.
    const std::string& path() const { return m_path; }

    // What this process writes into its lock files.
    static std::string contents();

private:
    bool isStale() const;
    bool removeStale() const;

    int m_folder;
    std::string m_path;
    std::chrono::milliseconds m_staleAfter;
    bool m_sync;
    int m_fd = -1;
};

} // namespace platform::posix
