#include "platform/posix/LockFile.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform::posix {

namespace {

// A removal lock is judged by QLockFile's default stale time.
constexpr std::chrono::milliseconds RemovalStaleAfter(30000);

std::string firstLineOf(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    std::string line(buffer, n > 0 ? std::size_t(n) : 0);
    line.resize(std::min(line.find_first_of("\r\n \t"), line.size()));
    return line;
}

std::string machineId() {
    std::string id = firstLineOf("/var/lib/dbus/machine-id");
    return id.empty() ? firstLineOf("/etc/machine-id") : id;
}

std::string bootId() {
    return firstLineOf("/proc/sys/kernel/random/boot_id");
}

std::string hostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

std::string baseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool procMounted() {
    struct stat st {};
    return ::stat("/proc/self/exe", &st) == 0;
}

// The executable's name of a process as /proc tells it; "/ERROR/" once the process is gone,
// empty where /proc cannot tell.
std::string processName(pid_t pid) {
    if (!procMounted())
        return {};
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    std::vector<char> target(PATH_MAX);
    const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
    if (n <= 0 || std::size_t(n) >= target.size())
        return "/ERROR/";
    std::string name(target.data(), std::size_t(n));
    constexpr std::string_view Deleted = " (deleted)";
    if (name.ends_with(Deleted))
        name.resize(name.size() - Deleted.size());
    return baseName(name);
}

bool isProcessRunning(long long pid, const std::string& appName) {
    if (::kill(pid_t(pid), 0) == -1 && errno == ESRCH)
        return false;
    const std::string name = processName(pid_t(pid));
    // A process id used again by another program does not hold the lock.
    return name.empty() || name == baseName(appName);
}

struct LockInfo {
    long long pid = 0;
    std::string appName;
    std::string hostName;
    std::string machineId;
    std::string bootId;
};

bool readLockInfo(int folder, const std::string& name, LockInfo& info) {
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st {};
    char buffer[4096];
    const ssize_t n =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::read(fd, buffer, sizeof buffer) : -1;
    ::close(fd);
    if (n <= 0)
        return false;
    std::vector<std::string> lines;
    std::size_t start = 0;
    const std::string text(buffer, std::size_t(n));
    while (start < text.size() && lines.size() < 5) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    lines.resize(5);
    if (lines[0].empty())
        return false;
    std::size_t digits = 0;
    long long pid = 0;
    for (char c : lines[0]) {
        if (c < '0' || c > '9' || digits > 18)
            return false;
        pid = pid * 10 + (c - '0');
        ++digits;
    }
    if (pid <= 0)
        return false;
    info = {pid, lines[1], lines[2], lines[3], lines[4]};
    return true;
}

} // namespace

LockFile::LockFile(std::string path, std::chrono::milliseconds staleAfter, bool sync)
    : LockFile(AT_FDCWD, std::move(path), staleAfter, sync) {}

LockFile::LockFile(int folder, std::string name, std::chrono::milliseconds staleAfter, bool sync)
    : m_folder(folder), m_path(std::move(name)), m_staleAfter(staleAfter), m_sync(sync) {}

LockFile::~LockFile() {
    unlock();
}

std::string LockFile::contents() {
    return std::to_string(::getpid()) + '\n' + processName(::getpid()) + '\n' + hostName() + '\n' +
           machineId() + '\n' + bootId() + '\n';
}

LockFile::Result LockFile::tryLock(std::error_code& error) {
    if (m_fd >= 0)
        return Result::Locked;
    for (;;) {
        const int fd =
            ::openat(m_folder, m_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno != EEXIST) {
                error = std::error_code(errno, std::generic_category());
                return Result::Failed;
            }
            if (isStale()) {
                // Removed under the removal lock, so that no other writer removes a fresh lock
                // made in the stale one's place.
                LockFile removal(m_folder, m_path + ".rmlock", RemovalStaleAfter, false);
                std::error_code ignored;
                if (removal.tryLock(ignored) == Result::Locked && isStale() && removeStale())
                    continue;
            }
            return Result::Held;
        }
        // Held by flock from here on: nobody takes a lock file over while it is held. Another
        // writer may be looking at the new, still empty file with flock of its own for an
        // instant, and may even remove it as one left behind; the wait for flock is as short,
        // and a file that is no longer the one at the path is lost and made afresh.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat held {};
        struct stat now {};
        if (::fstat(fd, &held) != 0 ||
            ::fstatat(m_folder, m_path.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
            held.st_dev != now.st_dev || held.st_ino != now.st_ino) {
            ::close(fd);
            continue;
        }
        const std::string text = contents();
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += std::size_t(n);
        }
        if (done < text.size()) {
            error = std::error_code(errno ? errno : ENOSPC, std::generic_category());
            ::unlinkat(m_folder, m_path.c_str(), 0);
            ::close(fd);
            return Result::Failed;
        }
        if (m_sync)
            (void)::fdatasync(fd);
        m_fd = fd;
        return Result::Locked;
    }
}

void LockFile::unlock() {
    if (m_fd < 0)
        return;
    // Removed while still held, so that no moment passes in which it lies there unheld.
    ::unlinkat(m_folder, m_path.c_str(), 0);
    ::close(m_fd);
    m_fd = -1;
}

bool LockFile::isStale() const {
    LockInfo info;
    if (readLockInfo(m_folder, m_path, info)) {
        bool sameHost = info.hostName.empty() || info.hostName == hostName();
        if (!info.machineId.empty())
            sameHost = info.machineId == machineId();
        if (sameHost) {
            if (!info.bootId.empty() && info.bootId != bootId())
                return true;
            if (!isProcessRunning(info.pid, info.appName))
                return true;
        }
    }
    // A lock whose owner cannot be checked counts as left behind once it is old enough.
    struct stat st {};
    if (m_staleAfter.count() <= 0 ||
        ::fstatat(m_folder, m_path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return false;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long ageMs =
        (now.tv_sec - st.st_mtim.tv_sec) * 1000LL + (now.tv_nsec - st.st_mtim.tv_nsec) / 1000000LL;
    return (ageMs < 0 ? -ageMs : ageMs) > m_staleAfter.count();
}

bool LockFile::removeStale() const {
    const int fd =
        ::openat(m_folder, m_path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool removed = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                         ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                         ::unlinkat(m_folder, m_path.c_str(), 0) == 0;
    ::close(fd);
    return removed;
}

} // namespace platform::posix
