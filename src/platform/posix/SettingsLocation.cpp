#include "platform/posix/SettingsLocation.h"

#include "platform/posix/PathNames.h"
#include "platform/posix/TrustedPaths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::posix {

namespace {

// The trelvy.ini beside the executable, when one is there that nobody but the user (or root)
// could have put there or changed: anyone else's file would decide where our writes go.
std::string trustedPortableFile(const std::string& executableDir) {
    if (executableDir.empty())
        return {};
    const std::string portable = joinPath(executableDir, "trelvy.ini");
    return isTrustedFile(portable) ? portable : std::string();
}

// The folder of an executable file, its links resolved; empty when there is none.
std::string folderOfProgram(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0)
        return {};
    const std::string real = canonicalPath(path);
    return real.empty() ? std::string() : absoluteFolderOf(real);
}

std::string workingFolder() {
    std::vector<char> buffer(PATH_MAX);
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE || buffer.size() >= (1u << 20))
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

} // namespace

core::Path homeFolder() {
    if (!environmentVariable("HOME").empty())
        return homeFromEnvironment();
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(std::size_t(size > 0 ? size : 4096));
    for (;;) {
        struct passwd entry {};
        struct passwd* found = nullptr;
        const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error == 0 && found && found->pw_dir && found->pw_dir[0] == '/')
            return cleanPath(found->pw_dir);
        return "/"; // no home anywhere: as the toolkit would have it
    }
}

core::Path settingsFilePath(const core::Path& executableDir) {
    const std::string portable = trustedPortableFile(executableDir.native());
    if (!portable.empty())
        return portable;
    std::string config = environmentVariable("XDG_CONFIG_HOME");
    if (config.empty() || !isAbsolutePath(config))
        config = homeFolder().native() + "/.config";
    return joinPath(config, "trelvy/trelvy.ini");
}

core::Path executableFolderFrom(const core::Path& procSelfExe, std::string_view argv0,
                                std::string_view pathVariable) {
    // The link the kernel keeps to the running program.
    struct stat link {};
    if (::lstat(procSelfExe.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        const std::string real = canonicalPath(procSelfExe.native());
        if (!real.empty())
            return absoluteFolderOf(real);
    }
    if (argv0.empty())
        return {};
    const std::string name(argv0);
    if (name.find('/') != std::string::npos)
        return folderOfProgram(isAbsolutePath(name) ? name : joinPath(workingFolder(), name));
    // A bare name was found through PATH; only its absolute folders count, since an empty or
    // relative one would stand for the working folder.
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = pathVariable.find(':', start);
        const std::string_view folder = pathVariable.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (isAbsolutePath(folder)) {
            const std::string found = folderOfProgram(std::string(folder) + '/' + name);
            if (!found.empty())
                return found;
        }
        if (end == std::string_view::npos)
            return {};
        start = end + 1;
    }
}

core::Path executableFolder(const char* argv0) {
    const char* path = std::getenv("PATH");
    return executableFolderFrom("/proc/self/exe", argv0 ? argv0 : "", path ? path : "");
}

} // namespace platform::posix
