#pragma once

#include "core/FileSystem.h"

#include <random>

namespace platform::posix {

// Files on Linux and other POSIX systems, as the INI engine needs them:
// - A write holds the lock file "<file>.lock" beside the file, in QLockFile's format (see
//   LockFile), and replaces the file by a new one, written unnamed, synced, named and renamed
//   over it. A file whose folder we may not write, that has more than one link or that belongs
//   to someone else is rewritten in place instead.
// - Every writer, however it writes and whether or not it has the lock file, holds flock on
//   the file itself from before it reads until its write is done (a rename included), and
//   checks once it has it that the file it holds is still the one at the path; one that was
//   replaced meanwhile is let go and the new one taken. That alone keeps out a writer that
//   could take no lock file.
// - The path is followed one part at a time from the root, each folder held open on the way:
//   a symbolic link anywhere on it (a folder's or the file's) is followed when it is the
//   user's own or root's, anyone else's never. The write then goes into the folder so found,
//   and never follows a link that appears at the file's name since.
// - An existing file keeps its permissions (and, when run as root, its owner); a new one is
//   readable by its owner only, made without replacing one made meanwhile, and a missing
//   folder is made for the owner only.
// - A lock file that its writer left behind is taken over: one of a process that is gone at
//   once, an empty or foreign one once it has been seen unheld twice. What lies at the lock
//   file's name and cannot be taken over nor removed blocks nothing: anything but a regular
//   file (a folder, a FIFO, a link, never opened nor followed, and left where it is, ours
//   too), or someone else's lock file that nobody holds. The write then goes on without a
//   lock file, under flock on the file alone.
class PosixFileSystem final : public core::FileSystem {
public:
    PosixFileSystem();

    std::optional<core::FileStamp> stamp(const core::Path& path) override;
    core::FileRead read(const core::Path& path, std::uint64_t maxSize, bool readBytes) override;
    std::optional<core::Path> resolve(const core::Path& path, std::error_code& error) override;
    bool mayWrite(const core::Path& target) override;
    Lock lock(const core::Path& target, bool create, std::uint64_t maxSize, core::Clock& clock,
              core::Clock::TimePoint deadline) override;

private:
    // Sleeps a random time before the next try, so that writers that start together do not
    // retry in step.
    void sleepBeforeRetry(core::Clock& clock, core::Clock::TimePoint deadline);
    // The random numbers of this process: a process forked from ours draws its own.
    std::minstd_rand& random();

    std::minstd_rand m_random;
    int m_randomPid = 0;
};

} // namespace platform::posix
