#include "platform/posix/Autostart.h"

#include "core/Tray.h"
#include "platform/posix/PathNames.h"
#include "platform/posix/SettingsLocation.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::posix {

namespace {

// An autostart entry is a few lines; anything larger is not ours.
constexpr std::uint64_t MaxEntrySize = 64 * 1024;

// The time a write waits for another writer of the same file.
constexpr std::chrono::seconds WriteWait(8);

} // namespace

core::Path autostartFilePath() {
    std::string config = environmentVariable("XDG_CONFIG_HOME");
    if (config.empty() || !isAbsolutePath(config))
        config = joinPath(homeFolder().native(), ".config");
    return joinPath(config, "autostart/trelvy.desktop");
}

bool autostartEntryPresent(core::FileSystem& files, const core::Path& path) {
    std::error_code error;
    const auto target = files.resolve(path, error);
    if (!target)
        return false;
    const core::FileRead read = files.read(*target, MaxEntrySize);
    return read.status == core::FileRead::Status::Ok && core::isTrayAutostartEntry(read.bytes);
}

std::error_code setAutostartEntry(core::FileSystem& files, core::Clock& clock,
                                  const core::Path& path, bool present) {
    std::error_code error;
    const auto target = files.resolve(path, error);
    if (!target)
        return error ? error : std::make_error_code(std::errc::permission_denied);
    if (!present) {
        // Looked at under the hold, so that what is removed is the file that was judged ours.
        core::FileSystem::Lock lock =
            files.lock(*target, false, MaxEntrySize, clock, clock.now() + WriteWait);
        if (lock.status == core::FileSystem::Lock::Status::NothingThere)
            return {};
        if (lock.status != core::FileSystem::Lock::Status::Locked)
            return lock.error ? lock.error : std::make_error_code(std::errc::io_error);
        core::FileRead& content = lock.file->content();
        if (content.status == core::FileRead::Status::Missing)
            return {};
        if (content.status != core::FileRead::Status::Ok ||
            !core::isTrayAutostartEntry(content.bytes))
            return {};
        // The entry at its own name goes: a link of the user's there, not the file it leads to.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return {errno, std::generic_category()};
        return {};
    }

    core::FileSystem::Lock lock =
        files.lock(*target, true, MaxEntrySize, clock, clock.now() + WriteWait);
    if (lock.status != core::FileSystem::Lock::Status::Locked)
        return lock.error ? lock.error : std::make_error_code(std::errc::io_error);
    const std::string entry = core::trayAutostartDesktopEntry();
    if (lock.file->inPlace())
        error = lock.file->writeInPlace(entry, 0);
    else
        error = lock.file->replace(entry);
    lock.file.reset();
    if (error)
        return error;
    // A new file is its owner's alone; the desktop's entries are readable by all. The file is
    // opened without following a link, and only the user's own is changed.
    const int fd = ::open(target->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {errno, std::generic_category()};
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 07777) != 0644)
        ::fchmod(fd, 0644);
    ::close(fd);
    return {};
}

} // namespace platform::posix
