#include "platform/posix/PosixFileSystem.h"

#include "platform/posix/LockFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace posix {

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
    explicit Fd(const std::string& path, int access = O_RDONLY) {
        m_fd = ::open(path.c_str(), access | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        m_error = m_fd < 0 ? errno : 0;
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
    result.bytes.resize(std::size_t(st.st_size));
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

// Creates the missing folders of a path, each for the owner only.
bool makeFolders(const Path& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return true;
    const Path parent = dir.parent_path();
    if (parent == dir || parent.empty() || !makeFolders(parent))
        return false;
    if (::mkdir(dir.c_str(), 0700) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    // Made meanwhile by someone else, or something that is no folder.
    if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return true;
    errno = ENOTDIR;
    return false;
}

bool isFolder(const Path& dir) {
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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
bool removeDeadLock(const std::string& lockPath, FileId& seenDead) {
    Fd fd(lockPath);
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
    LockFile removal(lockPath + ".rmlock", StaleLockAfter, false);
    std::error_code ignored;
    bool removed = false;
    if (removal.tryLock(ignored) == LockFile::Result::Locked) {
        struct stat now {};
        removed = ::stat(lockPath.c_str(), &now) == 0 && FileId{now.st_dev, now.st_ino} == id &&
                  ::unlink(lockPath.c_str()) == 0;
        removal.unlock();
    }
    seenDead = {};
    return removed;
}

// Whether a lock file is someone else's that we can neither take over nor remove (it lies in
// a sticky folder of someone else's) and that no writer holds: a live writer keeps flock on
// its lock file for as long as it holds it. As for an empty lock, the same unheld file must be
// seen on two tries, a sleep apart, since its writer takes flock just after making it. Such a
// file would block every write for good; the write then relies on flock on the file itself,
// which every writer that meets that lock file takes too.
bool isStuckLock(const std::string& lockPath, FileId& seenStuck) {
    const uid_t me = ::geteuid();
    const Path folder = Path(lockPath).parent_path();
    struct stat lockStat {};
    struct stat folderStat {};
    if (me == 0 || ::lstat(lockPath.c_str(), &lockStat) != 0 || !S_ISREG(lockStat.st_mode) ||
        lockStat.st_uid == me || ::stat(folder.c_str(), &folderStat) != 0 ||
        !(folderStat.st_mode & S_ISVTX) || folderStat.st_uid == me) {
        seenStuck = {};
        return false;
    }
    // A lock file we may not even open cannot be told from a live one.
    Fd fd(lockPath, O_RDONLY | O_NOFOLLOW);
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || st.st_ino != lockStat.st_ino ||
        st.st_dev != lockStat.st_dev || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        seenStuck = {};
        return false;
    }
    const FileId id{st.st_dev, st.st_ino};
    if (seenStuck == id)
        return true;
    seenStuck = id;
    return false;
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

class PosixLockedFile final : public core::LockedFile {
public:
    PosixLockedFile(Path target, std::unique_ptr<LockFile> lock, Fd inPlaceFd, FileRead content,
                    bool inPlace, Owner owner, std::minstd_rand& random)
        : m_target(std::move(target)), m_lock(std::move(lock)), m_fd(std::move(inPlaceFd)),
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

    // Writes a new file and renames it over the old one. The new file gets the old one's
    // permissions and, where the system lets us (running as root), its owner. It is written
    // unnamed and named only once complete, so that a crash leaves no part of a file.
    std::error_code replace(core::BytesView bytes) override {
        const std::string target = m_target.string();
        const Path folder = m_target.parent_path();
        const bool existed = m_content.status == FileRead::Status::Ok;
        int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        const bool unnamed = fd >= 0;
        std::string name;
        if (!unnamed) {
            // A file system without unnamed files: a named one from the start.
            for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
                name = tempName(target, m_random);
                fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                if (fd < 0 && errno != EEXIST)
                    return systemError();
            }
            if (fd < 0)
                return systemError();
        }
        auto fail = [&](int code) {
            ::close(fd);
            if (!name.empty())
                ::unlink(name.c_str());
            return systemError(code);
        };
        if (existed && (m_owner.user != ::geteuid() || m_owner.group != ::getegid()))
            (void)!::fchown(fd, m_owner.user, m_owner.group); // only root may give files away
        if (::fchmod(fd, existed ? m_owner.mode : 0600) != 0 || !writeAll(fd, bytes, 0))
            return fail(errno);
        if (::fdatasync(fd) != 0 && errno != EINVAL)
            return fail(errno);
        if (unnamed) {
            const std::string self = "/proc/self/fd/" + std::to_string(fd);
            for (int attempt = 0;; ++attempt) {
                name = tempName(target, m_random);
                if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) ==
                    0)
                    break;
                if (errno != EEXIST || attempt == 100) {
                    name.clear();
                    return fail(errno);
                }
            }
        }
        if (::rename(name.c_str(), target.c_str()) != 0)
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
    Path m_target;
    std::unique_ptr<LockFile> m_lock;
    Fd m_fd; // the file written in place, holding its flock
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

// Follows symbolic links to the file that is really read and written, even when that file
// does not exist yet. Only links of the user's own or root's are followed, whatever folder
// they are in (the rule the kernel keeps for sticky folders): a link that someone else made
// could point our write at any file of ours.
std::optional<Path> PosixFileSystem::resolve(const Path& path, std::error_code& error) {
    std::error_code absoluteError;
    Path current = std::filesystem::absolute(path, absoluteError);
    if (absoluteError) {
        error = absoluteError;
        return std::nullopt;
    }
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        if (st.st_uid != ::geteuid() && st.st_uid != 0) {
            error = std::make_error_code(std::errc::permission_denied);
            return std::nullopt;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        if (n <= 0 || std::size_t(n) >= link.size()) {
            error = n < 0 ? systemError() : std::make_error_code(std::errc::filename_too_long);
            return std::nullopt;
        }
        link.resize(std::size_t(n));
        // A relative target counts from the link's own folder, as the kernel takes it.
        current = link.front() == '/' ? Path(link) : current.parent_path() / link;
    }
    error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return std::nullopt;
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
    const Path dir = target.parent_path();
    if (!isFolder(dir)) {
        if (!create) {
            result.status = Lock::Status::NothingThere;
            return result;
        }
        if (!makeFolders(dir))
            return fail(systemError());
    }

    // The lock file and the save by rename need a folder we may write; without one the file
    // is written in place, under flock on the file itself.
    bool folderWritable = ::access(dir.c_str(), W_OK | X_OK) == 0;
    std::unique_ptr<LockFile> lockFile;
    if (folderWritable) {
        lockFile = std::make_unique<LockFile>(target.string() + ".lock", StaleLockAfter);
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
            const bool lockGone = removeDeadLock(lockFile->path(), seenDead);
            if (removeDeadLock(removal, seenDeadRemoval) || lockGone)
                continue;
            if (isStuckLock(lockFile->path(), seenStuck)) {
                // Someone else's dead lock that stays: written as where no lock file can be
                // made.
                lockFile.reset();
                folderWritable = false;
                break;
            }
            if (clock.now() >= deadline)
                return fail(std::make_error_code(std::errc::device_or_resource_busy));
            sleepBeforeRetry(clock, deadline);
        }
    }

    Fd fd;
    bool inPlace = false;
    for (int attempt = 0;; ++attempt) {
        // A file with other links, or another owner, is written in place too, so that its
        // links and owner stay. The links were followed before; one that appears here since
        // is not followed.
        struct stat st {};
        const bool exists = ::lstat(target.c_str(), &st) == 0;
        inPlace = exists && S_ISREG(st.st_mode) &&
                  (!folderWritable || st.st_nlink > 1 || st.st_uid != ::geteuid());
        if (!inPlace) {
            fd = Fd(target.string(), O_RDONLY | O_NOFOLLOW);
            break;
        }
        fd = Fd(target.string(), O_RDWR | O_NOFOLLOW);
        if (fd.get() < 0)
            return fail(systemError(fd.error()));
        // The kernel drops a flock with its holder, so a crashed writer never blocks the next.
        for (;;) {
            if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
                break;
            if (errno != EWOULDBLOCK && errno != EINTR)
                return fail(systemError());
            if (clock.now() >= deadline)
                return fail(std::make_error_code(std::errc::device_or_resource_busy));
            sleepBeforeRetry(clock, deadline);
        }
        // A writer that renamed a new file over this one meanwhile leaves this one orphaned.
        struct stat held {};
        struct stat now {};
        if (::fstat(fd.get(), &held) == 0 && ::lstat(target.c_str(), &now) == 0 &&
            held.st_dev == now.st_dev && held.st_ino == now.st_ino)
            break;
        if (attempt == 3)
            return fail(std::make_error_code(std::errc::device_or_resource_busy));
    }
    if (!inPlace && !folderWritable && create)
        return fail(std::make_error_code(std::errc::permission_denied)); // nothing can be made
    Owner owner;
    FileRead content = readOpen(fd.get(), fd.error(), maxSize, true, &owner);
    if (content.status == FileRead::Status::Failed)
        return fail(content.error);
    if (!inPlace)
        fd.reset();
    result.status = Lock::Status::Locked;
    result.file = std::make_unique<PosixLockedFile>(target, std::move(lockFile), std::move(fd),
                                                    std::move(content), inPlace, owner, random());
    return result;
}

} // namespace posix
