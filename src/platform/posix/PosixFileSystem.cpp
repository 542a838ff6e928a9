#include "platform/posix/PosixFileSystem.h"

#include "platform/posix/LockFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform::posix {

namespace {

using core::FileRead;
using core::FileStamp;
using core::Path;

// The age after which a lock counts as left behind even when its owner cannot be checked (a
// lock made on another machine). A lock whose owner process is gone is taken over at once,
// and a live writer's lock never is: it holds flock on it, and no lock held that way is
// removed. No write of ours holds a lock for more than a fraction of a second.
constexpr std::chrono::milliseconds StaleLockAfter(5000);
// Between two tries for a lock a writer sleeps a random time up to this long: writers that
// start together then do not retry in step, and the lock passes on within milliseconds.
constexpr int MaxRetrySleepMs = 12;

std::error_code systemError(int code = errno) {
    return std::error_code(code, std::generic_category());
}

FileStamp stampOf(const struct stat& st) {
    return FileStamp{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::int64_t(st.st_size),
                     std::int64_t(st.st_mtim.tv_sec), std::int64_t(st.st_mtim.tv_nsec)};
}

// Opens without blocking (a FIFO or device named as the file must not hang the program).
class Fd {
public:
    Fd() = default;
    explicit Fd(const std::string& path, int access = O_RDONLY) : Fd(AT_FDCWD, path, access) {}
    // name in the open folder.
    Fd(int folder, const std::string& name, int access) {
        m_fd = ::openat(folder, name.c_str(), access | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        m_error = m_fd < 0 ? errno : 0;
    }
    static Fd adopt(int fd) {
        Fd adopted;
        adopted.m_fd = fd;
        return adopted;
    }
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)), m_error(other.m_error) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
            m_error = other.m_error;
        }
        return *this;
    }
    void reset() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    int get() const { return m_fd; }
    int error() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
};

// Who owns a file and who may use it, so that a new file in its place can keep that.
struct Owner {
    mode_t mode = 0;
    uid_t user = 0;
    gid_t group = 0;
};

// Accepts only a regular file. With readBytes false the bytes are left unread.
FileRead readOpen(int fd, int openError, std::uint64_t maxSize, bool readBytes,
                  Owner* owner = nullptr) {
    FileRead result;
    if (fd < 0) {
        result.status = (openError == ENOENT || openError == ENOTDIR) ? FileRead::Status::Missing
                                                                      : FileRead::Status::Failed;
        result.error = systemError(openError);
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        result.error = systemError();
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.error = std::make_error_code(S_ISDIR(st.st_mode) ? std::errc::is_a_directory
                                                                : std::errc::invalid_argument);
        return result;
    }
    if (std::uint64_t(st.st_size) > maxSize) {
        result.error = std::make_error_code(std::errc::file_too_large);
        return result;
    }
    result.stamp = stampOf(st);
    if (owner)
        *owner = Owner{mode_t(st.st_mode & 07777), st.st_uid, st.st_gid};
    result.status = FileRead::Status::Ok;
    if (!readBytes)
        return result;
    // One byte more than the file holds, so that its end is seen without growing the buffer
    // (which the parse keeps as it is).
    result.bytes.resize(std::size_t(st.st_size) + 1);
    std::size_t done = 0;
    for (;;) {
        if (done == result.bytes.size()) {
            // The file grew since fstat: keep reading to its end, within the limit.
            if (result.bytes.size() >= maxSize) {
                result.status = FileRead::Status::Failed;
                result.error = std::make_error_code(std::errc::file_too_large);
                return result;
            }
            result.bytes.resize(
                std::size_t(std::min<std::uint64_t>(result.bytes.size() * 2 + 4096, maxSize)));
        }
        const ssize_t n =
            ::pread(fd, result.bytes.data() + done, result.bytes.size() - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.status = FileRead::Status::Failed;
            result.error = systemError();
            return result;
        }
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    result.bytes.resize(done);
    struct stat after {};
    result.settled = ::fstat(fd, &after) == 0 && stampOf(after) == result.stamp;
    return result;
}

// Whether the first line of a lock file is a process id, as every lock of a QLockFile's (and
// of ours) has once its writer got that far.
bool holdsProcessId(int fd) {
    char head[32];
    const ssize_t n = ::pread(fd, head, sizeof head, 0);
    if (n <= 0)
        return false;
    ssize_t i = 0;
    while (i < n && head[i] >= '0' && head[i] <= '9')
        ++i;
    return i > 0 && i < n && head[i] == '\n';
}

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

// Takes over a lock file that its writer left without its process id (killed between
// creating it and writing to it) or that holds something else, once no process holds it:
// a live writer keeps its file locked with flock for as long as it holds it. A writer that
// has just created its lock holds flock microseconds later, so the same unlocked, empty lock
// file must be seen on two tries, a sleep apart, before it goes. QLockFile's own rule for such
// a file would wait for its stale time. Locks with a process id are judged by LockFile.
bool removeDeadLock(int folder, const std::string& name, FileId& seenDead) {
    Fd fd(folder, name, O_RDONLY | O_NOFOLLOW);
    if (fd.get() < 0) {
        seenDead = {};
        return false;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || holdsProcessId(fd.get()) ||
        ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        seenDead = {};
        return false;
    }
    const FileId id{st.st_dev, st.st_ino};
    if (!(seenDead == id)) {
        seenDead = id;
        return false;
    }
    // Removed under the removal lock, so that no other program removes it at the same moment
    // (and with it a fresh lock made in its place).
    LockFile removal(folder, name + ".rmlock", StaleLockAfter, false);
    std::error_code ignored;
    bool removed = false;
    if (removal.tryLock(ignored) == LockFile::Result::Locked) {
        struct stat now {};
        removed = ::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                  FileId{now.st_dev, now.st_ino} == id && ::unlinkat(folder, name.c_str(), 0) == 0;
        removal.unlock();
    }
    seenDead = {};
    return removed;
}

// Whether what lies at the lock's name is no live lock and stays there: then it blocks
// nothing, and the write goes on without a lock file, under flock on the file itself, which
// every writer takes. That is anything but a regular file (no writer makes a folder, a FIFO or
// a link as its lock; such a thing is never opened, and left where it is, ours too: we remove
// only the lock files we make), and someone else's lock file that LockFile could neither take
// over nor remove (in a sticky folder it is theirs to remove) and that no writer holds: a live
// writer keeps flock on its lock file for as long as it holds it. As for an empty lock, the
// same unheld file must be seen on two tries, a sleep apart, since its writer takes flock just
// after making it. One that we may not even open counts as unheld: its writer, if alive, holds
// the file itself as well.
bool isStuckLock(int folder, const std::string& name, FileId& seenStuck) {
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        seenStuck = {};
        return false;
    }
    if (!S_ISREG(st.st_mode))
        return true;
    if (st.st_uid == ::geteuid()) {
        seenStuck = {};
        return false;
    }
    Fd fd(folder, name, O_RDONLY | O_NOFOLLOW);
    struct stat held {};
    if (fd.get() >= 0 && (::fstat(fd.get(), &held) != 0 || held.st_ino != st.st_ino ||
                          held.st_dev != st.st_dev || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)) {
        seenStuck = {};
        return false;
    }
    const FileId id{st.st_dev, st.st_ino};
    if (seenStuck == id)
        return true;
    seenStuck = id;
    return false;
}

// The folder that a write to a path reaches, held open, and the file's name in it.
struct Place {
    Fd folder; // opened with O_PATH: it need not be readable
    std::string name;
    Path path; // absolute, through no link
};

enum class Walk { Found, FolderMissing, Failed };

std::vector<std::string> partsOf(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        if (!part.empty() && part != ".")
            parts.push_back(std::move(part));
        start = end + 1;
    }
    return parts;
}

// Walks path from the root one part at a time, each folder opened without following a link,
// and follows a symbolic link wherever it is on the way only when it is the user's own or
// root's (the rule the kernel keeps for sticky folders, here everywhere): a link that someone
// else made, in a folder of theirs that the path goes through, could point our write at any
// folder of ours. A relative target counts from the link's folder and ".." from where the
// links led, as the kernel takes them. Missing folders are made for the owner only when
// makeFolders is set; without it, FolderMissing comes with the path as it would be. The walk
// holds every folder it went through, so what it found is where the write then goes, whatever
// is renamed or linked meanwhile.
Walk walk(const Path& path, bool makeFolders, Place& place, std::error_code& error) {
    const Path absolute = std::filesystem::absolute(path, error);
    if (error)
        return Walk::Failed;
    const std::vector<std::string> given = partsOf(absolute.string());
    std::deque<std::string> parts(given.begin(), given.end());
    std::vector<Fd> folders;
    std::vector<std::string> names; // of the folders after the root
    folders.push_back(Fd("/", O_PATH | O_DIRECTORY));
    if (folders.back().get() < 0) {
        error = systemError(folders.back().error());
        return Walk::Failed;
    }
    const auto pathOf = [&names](const std::string& last) {
        Path result("/");
        for (const std::string& name : names)
            result /= name;
        return last.empty() ? result : result / last;
    };
    // Nothing is there from part on: the path as it would be once made.
    const auto missing = [&](const std::string& part) {
        Path rest(part);
        for (const std::string& later : parts)
            rest /= later;
        place = {Fd(), {}, (pathOf({}) / rest).lexically_normal()};
        return Walk::FolderMissing;
    };
    int links = 0;
    int made = 0;
    while (!parts.empty()) {
        const std::string part = std::move(parts.front());
        parts.pop_front();
        const bool last = parts.empty();
        if (part == "..") {
            if (folders.size() > 1) {
                folders.pop_back();
                names.pop_back();
            }
            if (last)
                break;
            continue;
        }
        Fd entry(folders.back().get(), part, O_PATH | O_NOFOLLOW);
        if (entry.get() < 0) {
            if (entry.error() != ENOENT) {
                error = systemError(entry.error());
                return Walk::Failed;
            }
            if (last) {
                place = {std::move(folders.back()), part, pathOf(part)};
                return Walk::Found;
            }
            if (!makeFolders)
                return missing(part);
            // Made, or made by someone else meanwhile: either way looked at again.
            if ((::mkdirat(folders.back().get(), part.c_str(), 0700) != 0 && errno != EEXIST) ||
                ++made > 40) {
                error = systemError();
                return Walk::Failed;
            }
            parts.push_front(part);
            continue;
        }
        struct stat st {};
        if (::fstat(entry.get(), &st) != 0) {
            error = systemError();
            return Walk::Failed;
        }
        if (S_ISLNK(st.st_mode)) {
            if (st.st_uid != ::geteuid() && st.st_uid != 0) {
                error = std::make_error_code(std::errc::permission_denied);
                return Walk::Failed;
            }
            if (++links > 40) {
                error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
                return Walk::Failed;
            }
            std::string target(PATH_MAX, '\0');
            const ssize_t n = ::readlinkat(entry.get(), "", target.data(), target.size());
            if (n <= 0 || std::size_t(n) >= target.size()) {
                error = n < 0    ? systemError()
                        : n == 0 ? std::make_error_code(std::errc::no_such_file_or_directory)
                                 : std::make_error_code(std::errc::filename_too_long);
                return Walk::Failed;
            }
            target.resize(std::size_t(n));
            if (target.front() == '/') {
                folders.resize(1);
                names.clear();
            }
            const std::vector<std::string> next = partsOf(target);
            parts.insert(parts.begin(), next.begin(), next.end());
            if (parts.empty())
                break; // a link to "/" or "."
            continue;
        }
        if (last) {
            place = {std::move(folders.back()), part, pathOf(part)};
            return Walk::Found;
        }
        if (!S_ISDIR(st.st_mode)) {
            // A file where a folder should be: nothing can be there, and nothing can be made.
            if (makeFolders) {
                error = std::make_error_code(std::errc::not_a_directory);
                return Walk::Failed;
            }
            return missing(part);
        }
        folders.push_back(std::move(entry));
        names.push_back(part);
    }
    // The path ends in a folder.
    error = std::make_error_code(std::errc::is_a_directory);
    return Walk::Failed;
}

// Writes all of bytes at offset at.
bool writeAll(int fd, std::string_view bytes, off_t at) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, at + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

// A random name beside the target for the new file: "<name>.XXXXXX".
std::string tempName(const std::string& target, std::minstd_rand& random) {
    static constexpr char Letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = target + '.';
    for (int i = 0; i < 6; ++i)
        name += Letters[std::uniform_int_distribution<int>(0, sizeof Letters - 2)(random)];
    return name;
}

// Whether an error of linkat says the file system has no hard links.
bool noHardLinks(int code) {
    return code == EPERM || code == EOPNOTSUPP || code == EXDEV || code == EMLINK;
}

class PosixLockedFile final : public core::LockedFile {
public:
    PosixLockedFile(Place place, std::unique_ptr<LockFile> lock, Fd held, FileRead content,
                    bool inPlace, Owner owner, std::minstd_rand& random)
        : m_place(std::move(place)), m_lock(std::move(lock)), m_fd(std::move(held)),
          m_content(std::move(content)),
          m_oldSize(std::size_t(std::max<std::int64_t>(m_content.stamp.size, 0))),
          m_inPlace(inPlace), m_owner(owner), m_random(random) {}

    ~PosixLockedFile() override {
        m_fd.reset(); // drops the flock
        if (m_lock)
            m_lock->unlock();
    }

    FileRead& content() override { return m_content; }
    bool inPlace() const override { return m_inPlace; }

    // Writes a new file and renames it over the old one, whose flock is held until that is
    // done: a writer waiting for it then finds another file at the path and starts again on
    // that one. The new file gets the old one's permissions and, where the system lets us
    // (running as root), its owner. It is written unnamed and named only once complete, so
    // that a crash leaves no part of a file. A file that was not there is made without
    // replacing one that someone made meanwhile.
    std::error_code replace(core::BytesView bytes) override {
        const int folder = m_place.folder.get();
        const std::string& target = m_place.name;
        const bool existed = m_content.status == FileRead::Status::Ok;
        int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        const bool unnamed = fd >= 0;
        std::string name;
        if (!unnamed) {
            // A file system without unnamed files: a named one from the start.
            for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
                name = tempName(target, m_random);
                fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                if (fd < 0 && errno != EEXIST)
                    return systemError();
            }
            if (fd < 0)
                return systemError();
        }
        auto fail = [&](int code) {
            ::close(fd);
            if (!name.empty())
                ::unlinkat(folder, name.c_str(), 0);
            return systemError(code);
        };
        if (existed && (m_owner.user != ::geteuid() || m_owner.group != ::getegid()))
            (void)!::fchown(fd, m_owner.user, m_owner.group); // only root may give files away
        if (::fchmod(fd, existed ? m_owner.mode : 0600) != 0 || !writeAll(fd, bytes, 0))
            return fail(errno);
        if (::fdatasync(fd) != 0 && errno != EINVAL)
            return fail(errno);
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (unnamed && !existed) {
            // Named at once as the file, which fails if someone made one there meanwhile.
            if (::linkat(AT_FDCWD, self.c_str(), folder, target.c_str(), AT_SYMLINK_FOLLOW) != 0)
                return fail(errno);
            ::close(fd);
            return {};
        }
        if (unnamed) {
            for (int attempt = 0;; ++attempt) {
                name = tempName(target, m_random);
                if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                    break;
                if (errno != EEXIST || attempt == 100) {
                    name.clear();
                    return fail(errno);
                }
            }
        }
        if (!existed) {
            if (::linkat(folder, name.c_str(), folder, target.c_str(), 0) == 0) {
                ::unlinkat(folder, name.c_str(), 0);
                ::close(fd);
                return {};
            }
            if (!noHardLinks(errno))
                return fail(errno);
        }
        if (::renameat(folder, name.c_str(), folder, target.c_str()) != 0)
            return fail(errno);
        ::close(fd);
        return {};
    }

    // Rewrites the open file in place: links, owner and permissions stay.
    std::error_code writeInPlace(core::BytesView bytes, std::size_t from) override {
        if (!writeAll(m_fd.get(), bytes.substr(from), off_t(from)))
            return systemError();
        if (bytes.size() < m_oldSize && ::ftruncate(m_fd.get(), off_t(bytes.size())) != 0)
            return systemError();
        if (::fdatasync(m_fd.get()) != 0 && errno != EINVAL) // some file systems cannot sync
            return systemError();
        return {};
    }

private:
    Place m_place;
    std::unique_ptr<LockFile> m_lock; // in m_place's folder
    Fd m_fd;                          // the file as read, holding its flock
    FileRead m_content;
    std::size_t m_oldSize;
    bool m_inPlace;
    Owner m_owner;
    std::minstd_rand& m_random;
};

} // namespace

PosixFileSystem::PosixFileSystem() = default;

std::minstd_rand& PosixFileSystem::random() {
    if (m_randomPid != ::getpid()) {
        m_randomPid = ::getpid();
        m_random.seed(std::random_device{}() ^ unsigned(m_randomPid));
    }
    return m_random;
}

std::optional<FileStamp> PosixFileSystem::stamp(const Path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return stampOf(st);
}

FileRead PosixFileSystem::read(const Path& path, std::uint64_t maxSize, bool readBytes) {
    Fd fd(path.string());
    return readOpen(fd.get(), fd.error(), maxSize, readBytes);
}

// The file that is really written, even when it does not exist yet (see walk).
std::optional<Path> PosixFileSystem::resolve(const Path& path, std::error_code& error) {
    Place place;
    if (walk(path, false, place, error) == Walk::Failed)
        return std::nullopt;
    return place.path;
}

bool PosixFileSystem::mayWrite(const Path& target) {
    struct stat st {};
    return ::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(target.c_str(), W_OK) == 0;
}

void PosixFileSystem::sleepBeforeRetry(core::Clock& clock, core::Clock::TimePoint deadline) {
    const auto wanted =
        std::chrono::milliseconds(std::uniform_int_distribution<int>(1, MaxRetrySleepMs)(random()));
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock.now());
    clock.sleepFor(std::clamp(left, std::chrono::milliseconds(0), wanted));
}

PosixFileSystem::Lock PosixFileSystem::lock(const Path& target, bool create, std::uint64_t maxSize,
                                            core::Clock& clock, core::Clock::TimePoint deadline) {
    Lock result;
    auto fail = [&result](std::error_code error) {
        result.status = Lock::Status::Failed;
        result.error = error;
        return std::move(result);
    };
    const auto busy = [] { return std::make_error_code(std::errc::device_or_resource_busy); };
    // The path is walked again, as the link rule has it: it may have changed since it was
    // resolved, and from here on the file is reached through its folder held open.
    Place place;
    std::error_code walkError;
    switch (walk(target, create, place, walkError)) {
    case Walk::Found:
        break;
    case Walk::FolderMissing:
        result.status = Lock::Status::NothingThere;
        return result;
    case Walk::Failed:
        return fail(walkError);
    }
    const int folder = place.folder.get();
    const std::string& name = place.name;

    // The lock file and the save by rename need a folder we may write; without one the file
    // is written in place.
    const bool folderWritable = ::faccessat(folder, ".", W_OK | X_OK, 0) == 0;
    std::unique_ptr<LockFile> lockFile;
    if (folderWritable) {
        lockFile = std::make_unique<LockFile>(folder, name + ".lock", StaleLockAfter);
        // A killed writer can leave the removal lock empty just as the lock itself.
        const std::string removal = lockFile->path() + ".rmlock";
        FileId seenDead;
        FileId seenDeadRemoval;
        FileId seenStuck;
        for (;;) {
            std::error_code error;
            const LockFile::Result tried = lockFile->tryLock(error);
            if (tried == LockFile::Result::Locked)
                break;
            if (tried == LockFile::Result::Failed)
                return fail(error);
            const bool lockGone = removeDeadLock(folder, lockFile->path(), seenDead);
            if (removeDeadLock(folder, removal, seenDeadRemoval) || lockGone)
                continue;
            if (isStuckLock(folder, lockFile->path(), seenStuck)) {
                // Written without a lock file, under flock on the file alone.
                lockFile.reset();
                break;
            }
            if (clock.now() >= deadline)
                return fail(busy());
            sleepBeforeRetry(clock, deadline);
        }
    }

    // Every writer holds flock on the file itself from before it reads until its write is
    // done, however it writes, and whether or not it holds the lock file: a writer that could
    // take no lock file (in a folder it may not write, or past one it could neither take over
    // nor remove) is kept out by that alone. The kernel drops a flock with its holder, so a
    // crashed writer never blocks the next.
    Fd fd;
    bool inPlace = false;
    for (int retries = 0;; ++retries) {
        // Another writer replaced the file or made it meanwhile: looked at again at once, and
        // after a sleep should that go on.
        if (retries > 0) {
            if (clock.now() >= deadline)
                return fail(busy());
            if (retries > 1)
                sleepBeforeRetry(clock, deadline);
        }
        // A file with other links, or another owner, is written in place, so that its links
        // and owner stay. A link that appears at the name since the walk is not followed.
        struct stat st {};
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return fail(systemError());
            if (create && !folderWritable)
                return fail(std::make_error_code(std::errc::permission_denied)); // none can be made
            fd = Fd(folder, name, O_RDONLY | O_NOFOLLOW); // Missing, or the file made meanwhile
            if (fd.get() < 0)
                break;
            continue;
        }
        if (!S_ISREG(st.st_mode)) {
            return fail(std::make_error_code(S_ISDIR(st.st_mode) ? std::errc::is_a_directory
                                                                 : std::errc::invalid_argument));
        }
        inPlace = !folderWritable || st.st_nlink > 1 || st.st_uid != ::geteuid();
        fd = Fd(folder, name, (inPlace ? O_RDWR : O_RDONLY) | O_NOFOLLOW);
        if (fd.get() < 0) {
            if (fd.error() == ENOENT) // replaced or removed meanwhile
                continue;
            return fail(systemError(fd.error()));
        }
        for (;;) {
            if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
                break;
            if (errno != EWOULDBLOCK && errno != EINTR)
                return fail(systemError());
            if (clock.now() >= deadline)
                return fail(busy());
            sleepBeforeRetry(clock, deadline);
        }
        // A writer that renamed a new file over this one while we waited leaves this one
        // orphaned: start again on the one at the path now.
        struct stat held {};
        struct stat now {};
        if (::fstat(fd.get(), &held) != 0)
            return fail(systemError());
        if (::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            held.st_dev == now.st_dev && held.st_ino == now.st_ino &&
            inPlace == (!folderWritable || held.st_nlink > 1 || held.st_uid != ::geteuid()))
            break;
    }
    Owner owner;
    FileRead content = readOpen(fd.get(), fd.error(), maxSize, true, &owner);
    if (content.status == FileRead::Status::Failed)
        return fail(content.error);
    result.status = Lock::Status::Locked;
    result.file =
        std::make_unique<PosixLockedFile>(std::move(place), std::move(lockFile), std::move(fd),
                                          std::move(content), inPlace, owner, random());
    return result;
}

} // namespace platform::posix
