#include "platform/posix/SingleInstance.h"

#include "platform/posix/PathNames.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::posix {

namespace {

// The user's own (or root's) and closed to everybody else.
bool closedFolder(const struct stat& st, bool rootToo) {
    return S_ISDIR(st.st_mode) && (st.st_uid == ::geteuid() || (rootToo && st.st_uid == 0)) &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

SingleInstance::~SingleInstance() {
    if (m_fd >= 0)
        ::close(m_fd);
}

SingleInstance::Result SingleInstance::take(const std::string& folder, const std::string& name) {
    if (m_fd >= 0)
        return Result::Taken;
    if (folder.empty() || name.empty() || name.find('/') != std::string::npos)
        return Result::Failed;
    // The folder is judged as opened, so that nothing swapped in after a look is used.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return Result::Failed;
    struct stat st {};
    if (::fstat(dir, &st) != 0 || !closedFolder(st, true)) {
        ::close(dir);
        return Result::Failed;
    }
    const int fd =
        ::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    ::close(dir);
    if (fd < 0)
        return Result::Failed;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return Result::Failed;
    }
    int locked;
    do
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? Result::Held : Result::Failed;
    }
    m_fd = fd;
    return Result::Taken;
}

std::string userLockFolder(const core::Path& settingsFile) {
    const std::string runtime = environmentVariable("XDG_RUNTIME_DIR");
    struct stat st {};
    if (isAbsolutePath(runtime) && ::stat(runtime.c_str(), &st) == 0 && closedFolder(st, false))
        return runtime;
    const std::string folder = absoluteFolderOf(settingsFile.native());
    // As the settings folder is made for a first save: the user's alone.
    std::string made;
    std::size_t at = 0;
    while (at != std::string::npos) {
        at = folder.find('/', at + 1);
        made = folder.substr(0, at);
        if (!made.empty())
            ::mkdir(made.c_str(), 0700);
    }
    return folder;
}

} // namespace platform::posix
