#pragma once

#include "core/Clock.h"
#include "core/Text.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <system_error>

namespace core {

// What tells one version of a file from another without reading it: which file it is, its
// size and its modification time.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

// A whole file as read.
struct FileRead {
    enum class Status { Ok, Missing, Failed };
    Status status = Status::Failed;
    std::error_code error; // the system's reason, when Failed
    Bytes bytes;
    FileStamp stamp; // as the file was when it was opened
    // The file still had that stamp once read: nobody wrote it in place meanwhile.
    bool settled = false;
};

// A file that no other writer can change while this object lives, read afresh once that was
// so: held from before it was read until the hold ends, also while it is replaced, and found
// then to be the file at the path. The hold ends with the object.
class LockedFile {
public:
    virtual ~LockedFile() = default;
    // The file's bytes under the hold; Missing when there is no file yet.
    virtual FileRead& content() = 0;
    // Whether the file must be rewritten where it is (it has other links or another owner, or
    // its folder takes no new file) instead of being replaced by a new one.
    virtual bool inPlace() const = 0;
    // Puts a new file with these bytes in the old one's place in one step. The new file keeps
    // the old one's permissions; one that did not exist is for its owner only.
    virtual std::error_code replace(BytesView bytes) = 0;
    // Rewrites the file where it is to hold bytes, writing from the offset from on: the bytes
    // before it are the same, so a crash part-way spoils none of them.
    virtual std::error_code writeInPlace(BytesView bytes, std::size_t from) = 0;
};

// The files, links, folders and locks of one system, as the INI engine needs them.
class FileSystem {
public:
    struct Lock {
        // NothingThere: the folder is missing and was not to be made.
        enum class Status { Locked, NothingThere, Failed };
        Status status = Status::Failed;
        std::unique_ptr<LockedFile> file;
        std::error_code error;
    };

    virtual ~FileSystem() = default;

    // The stamp of the regular file at path, links followed; none when there is none.
    virtual std::optional<FileStamp> stamp(const Path& path) = 0;
    // Reads a whole regular file, never waiting on a FIFO or a device: Failed for anything
    // else and for a file larger than maxSize. With readBytes false it only looks.
    virtual FileRead read(const Path& path, std::uint64_t maxSize, bool readBytes = true) = 0;
    // The file that a write to path reaches, every link followed, as an absolute path. None
    // (with the reason) when a link anywhere on the way, a folder's or the file's, is one that
    // a write must not follow.
    virtual std::optional<Path> resolve(const Path& path, std::error_code& error) = 0;
    // Whether an existing file that resolve gave may be written: a regular file that the
    // user may write.
    virtual bool mayWrite(const Path& target) = 0;
    // Holds target (from resolve) against every other writer and reads it, its path followed
    // again by resolve's rule. Missing folders are made for the owner only when create is set.
    // Another writer's hold is waited for until the deadline, as clock tells.
    virtual Lock lock(const Path& target, bool create, std::uint64_t maxSize, Clock& clock,
                      Clock::TimePoint deadline) = 0;
};

} // namespace core
