#pragma once

#include "core/FileSystem.h"

#include <random>

namespace platform::win32 {

// Files on Windows, as the INI engine needs them:
// - A write holds the lock file "<file>.lock" beside the file, opened without sharing and
//   deleted when its handle closes, so that a writer that dies leaves no lock behind. Another
//   writer's lock is waited for until the deadline, on the engine's clock. A folder or a
//   read-only file at that name blocks nothing.
// - Every writer also holds the file itself from before it reads until its write is done:
//   opened so that nobody else writes it, with a byte far past its end locked (LockFileEx),
//   and found to be still the file at the path (its volume and file index); so a writer that
//   has no lock file is kept out as well.
// - A write replaces the file by a new one: a temporary file beside it, written and flushed,
//   then moved over it with MoveFileExW, written through. A file with other hard links, or
//   whose folder takes no new file, is rewritten in place instead.
// - A read-only file is refused, as Windows refuses it; a missing folder is made.
class Win32FileSystem final : public core::FileSystem {
public:
    Win32FileSystem();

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

    std::minstd_rand m_random;
};

} // namespace platform::win32
