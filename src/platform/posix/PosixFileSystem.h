#pragma once

#include "core/FileSystem.h"

#include <random>

namespace posix {

// Files on Linux and other POSIX systems, as the INI engine needs them:
// - A write holds the lock file "<file>.lock" beside the file, in QLockFile's format (see
//   LockFile), and replaces the file by a new one, written unnamed, synced, named and renamed
//   over it. A file whose folder we may not write, that has more than one link or that belongs
//   to someone else is rewritten in place instead, under flock on the file itself and, where the
//   folder allows, the lock file beside it.
// - A write through a symbolic link writes the file it points to when the link is the user's
//   own or root's; anyone else's link is never followed. The in-place write follows no link.
// - An existing file keeps its permissions (and, when run as root, its owner); a new one is
//   readable by its owner only, and a missing folder is made for the owner only.
// - A lock file that its writer left behind is taken over: one of a process that is gone at
//   once, an empty or foreign one once it has been seen unheld twice. A lock file beside the
//   file that nobody holds and that we can neither take over nor remove (someone else's, in a
//   sticky folder) does not block the write: it is then made in place under flock.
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

} // namespace posix
