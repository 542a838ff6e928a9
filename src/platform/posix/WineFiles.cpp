#include "platform/posix/WineFiles.h"

#include "platform/posix/PathNames.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::posix {

namespace {

// A regular file once links are followed: what a Windows program could open as its file.
bool isFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

// A file's identity: two paths with the same one name the same file, links and case aside.
struct Identity {
    dev_t device;
    ino_t inode;
    bool operator==(const Identity&) const = default;
};

std::optional<Identity> identityOf(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return Identity{info.st_dev, info.st_ino};
}

// The names in a folder that equal name ignoring ASCII case; nothing when it cannot be read.
std::optional<std::vector<std::string>> namesIgnoringCase(const std::string& folder,
                                                          std::string_view name) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return std::nullopt;
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(dir)) {
        if (equalsIgnoringAsciiCase(entry->d_name, name))
            found.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return found;
}

std::vector<std::string> split(std::string_view text, char separator, bool skipEmpty) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        const std::string_view part = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!skipEmpty || !part.empty())
            parts.emplace_back(part);
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// A Unix folder under base reached through Windows path components, each found the way Wine
// finds it: as written, else the one name that differs only in ASCII case.
std::optional<std::string> followIgnoringCase(std::string base,
                                              const std::vector<std::string>& components) {
    for (const std::string& component : components) {
        const std::string exact = base + '/' + component;
        if (exists(exact)) {
            base = exact;
            continue;
        }
        const auto names = namesIgnoringCase(base, component);
        if (!names || names->size() != 1)
            return std::nullopt;
        base += '/' + names->front();
    }
    return base;
}

// The entries of a /proc file: NUL-separated words.
std::optional<std::vector<std::string>> procWords(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string content;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return split(content, '\0', false);
}

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The Unix folder of the program that Wine was given as program, in the prefix.
std::optional<std::string> programFolder(const std::string& program, const std::string& prefix) {
    if (isAbsolutePath(program))
        return absoluteFolderOf(program);
    std::string windows = program;
    // The Win32 name space's own prefixes before a drive letter.
    for (const std::string_view lead : {std::string_view("\\\\?\\"), std::string_view("\\??\\")}) {
        if (windows.starts_with(lead))
            windows.erase(0, lead.size());
    }
    std::replace(windows.begin(), windows.end(), '/', '\\');
    // Only a full path with a drive letter can be followed: a relative one depends on the
    // program's current folder, a network one on a server.
    if (windows.size() < 3 || windows[1] != ':' || windows[2] != '\\' || !isAsciiLetter(windows[0]))
        return std::nullopt;
    const std::string drive = prefix + "/dosdevices/" + asciiLower(windows[0]) + ':';
    std::vector<std::string> components;
    const std::vector<std::string> parts = split(std::string_view(windows).substr(3), '\\', true);
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i] == ".")
            continue;
        if (parts[i] == "..") {
            if (!components.empty())
                components.pop_back();
            continue;
        }
        components.push_back(parts[i]);
    }
    return followIgnoringCase(drive, components);
}

// A Windows path with a drive letter (C:\Program Files\WWWC\wwwc.ini, as a settings file
// brought from Windows keeps it) as the Unix path that it names in the user's own Wine prefix
// ($WINEPREFIX, else ~/.wine).
std::optional<std::string> inOwnPrefix(std::string windowsPath, AsciiLookalikes lookalikes) {
    // Shift_JIS as glibc reads it takes the bytes of \ and ~ for the yen sign and the overline;
    // in a path written on Windows they are the separator and the tilde of a short name.
    if (lookalikes.yenSignIsBackslash)
        replaceAll(windowsPath, "\u00A5", "\\");
    if (lookalikes.overlineIsTilde)
        replaceAll(windowsPath, "\u203E", "~");
    std::string prefix = environmentVariable("WINEPREFIX");
    if (prefix.empty())
        prefix = joinPath(homeFromEnvironment(), ".wine");
    // Wine itself refuses a relative prefix.
    if (!isAbsolutePath(prefix))
        return std::nullopt;
    const auto folder = programFolder(windowsPath, cleanPath(prefix));
    std::string name = windowsPath;
    std::replace(name.begin(), name.end(), '/', '\\');
    name = name.substr(name.rfind('\\') == std::string::npos ? 0 : name.rfind('\\') + 1);
    if (!folder || name.empty() || name == "." || name == "..")
        return std::nullopt;
    return *folder + '/' + name;
}

} // namespace

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return asciiLower(x) == asciiLower(y);
           });
}

core::Path findFileIgnoringCase(const core::Path& asked, AsciiLookalikes lookalikes) {
    const std::string path = asked.native();
    if (path.empty())
        return {};
    if (isFile(path))
        return path;
    if (!isAbsolutePath(path)) {
        if (const auto unixPath = inOwnPrefix(path, lookalikes))
            return findFileIgnoringCase(*unixPath, lookalikes);
    }
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return {};
    // The folder as the user wrote it, so that the path stays recognisable.
    const std::string folder = path.substr(0, path.size() - name.size());
    const std::string listed = folder.empty() ? std::string(".") : folder;
    DIR* dir = ::opendir(listed.c_str());
    if (!dir)
        return {};
    std::string found;
    bool twice = false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view entryName = entry->d_name;
        if (!equalsIgnoringAsciiCase(entryName, name) || !isFile(listed + '/' + entry->d_name))
            continue;
        // Two names that differ only in case: Windows could not have made them, and which one
        // WWWC uses cannot be told.
        if (!found.empty()) {
            twice = true;
            break;
        }
        found = folder + entry->d_name;
    }
    ::closedir(dir);
    return twice ? core::Path() : core::Path(found);
}

core::Path chooserStartFolder(const core::Path& currentPath) {
    if (!currentPath.empty()) {
        const std::string folder = absoluteFolderOf(currentPath.native());
        if (isFolder(folder))
            return folder;
    }
    const std::string prefix = environmentVariable("WINEPREFIX");
    // Wine itself refuses a relative prefix.
    if (isAbsolutePath(prefix) && isFolder(joinPath(prefix, "drive_c")))
        return joinPath(prefix, "drive_c");
    const std::string standard = joinPath(homeFromEnvironment(), ".wine/drive_c");
    if (isFolder(standard))
        return standard;
    return homeFromEnvironment();
}

Writes wineProgramWrites(std::int64_t pid, std::string_view executable,
                         std::string_view settingsName, const core::Path& target,
                         const core::Path& procRoot) {
    const auto targetIdentity = identityOf(target.native());
    if (pid <= 0 || !targetIdentity)
        return Writes::Unknown;
    const std::string process = procRoot.native() + '/' + std::to_string(pid);
    // Another user's Wine has a prefix and a home of its own, which this user cannot follow.
    struct stat owner {};
    if (::stat(process.c_str(), &owner) != 0 || owner.st_uid != ::geteuid())
        return Writes::Unknown;
    const auto arguments = procWords(process + "/cmdline");
    const auto environment = procWords(process + "/environ");
    if (!arguments || !environment || arguments->empty())
        return Writes::Unknown;
    // Wine puts the program as it was given in place of its own command line.
    const std::string& program = arguments->front();
    const std::size_t slash = program.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
    // A window that names another process (a client of another host, or a pid since reused).
    if (!equalsIgnoringAsciiCase(name, executable) &&
        !equalsIgnoringAsciiCase(name + ".exe", executable))
        return Writes::Unknown;

    std::string prefix;
    std::string home;
    for (const std::string& entry : *environment) {
        if (entry.starts_with("WINEPREFIX="))
            prefix = entry.substr(11);
        else if (entry.starts_with("HOME="))
            home = entry.substr(5);
    }
    if (prefix.empty() && isAbsolutePath(home))
        prefix = home + "/.wine";
    // Wine itself refuses a relative prefix.
    if (!isAbsolutePath(prefix))
        return Writes::Unknown;
    const auto folder = programFolder(program, cleanPath(prefix));
    if (!folder)
        return Writes::Unknown;
    const auto names = namesIgnoringCase(*folder, settingsName);
    if (!names)
        return Writes::Unknown;
    for (const std::string& file : *names) {
        if (identityOf(*folder + '/' + file) == targetIdentity)
            return Writes::Yes;
    }
    return Writes::No;
}

std::optional<WineStart> readWineStart(std::int64_t pid, std::string_view executable,
                                       const core::Path& procRoot) {
    if (pid <= 0)
        return std::nullopt;
    const std::string process = procRoot.native() + '/' + std::to_string(pid);
    // Another user's program is never started by this one: it would run what that user
    // controls.
    struct stat owner {};
    if (::stat(process.c_str(), &owner) != 0 || owner.st_uid != ::geteuid())
        return std::nullopt;
    auto arguments = procWords(process + "/cmdline");
    const auto environment = procWords(process + "/environ");
    if (!arguments || !environment || arguments->empty())
        return std::nullopt;
    const std::string& program = arguments->front();
    const std::size_t slash = program.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
    // A pid since reused, or a window that names another process.
    if (!equalsIgnoringAsciiCase(name, executable) &&
        !equalsIgnoringAsciiCase(name + ".exe", executable))
        return std::nullopt;
    WineStart start;
    start.arguments = std::move(*arguments);
    // Wine moves the program's words to the front of the space its own command line took and
    // fills the rest with NULs: empty words at the end are that filling (an empty last argument
    // cannot be told from it).
    while (start.arguments.size() > 1 && start.arguments.back().empty())
        start.arguments.pop_back();
    for (const std::string& entry : *environment) {
        if (entry.starts_with("WINEPREFIX="))
            start.prefix = entry.substr(11);
    }
    // Wine itself refuses a relative prefix.
    if (!start.prefix.empty() && !isAbsolutePath(start.prefix))
        return std::nullopt;
    std::string folder(4096, '\0');
    const ssize_t length = ::readlink((process + "/cwd").c_str(), folder.data(), folder.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= folder.size())
        return std::nullopt;
    folder.resize(static_cast<std::size_t>(length));
    start.folder = std::move(folder);
    return start;
}

} // namespace platform::posix

namespace platform::posix {

AsciiLookalikes asciiLookalikes(const core::CodePage& codePage) {
    AsciiLookalikes lookalikes;
    lookalikes.yenSignIsBackslash = codePage.encode(u"\u00A5") == core::Bytes("\\");
    lookalikes.overlineIsTilde = codePage.encode(u"\u203E") == core::Bytes("~");
    return lookalikes;
}

core::Path pathFromText(core::TextView text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            bytes.push_back(static_cast<char>(c - 0xDC00));
            continue;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            bytes.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            bytes.push_back(static_cast<char>(0xC0 | (c >> 6)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            bytes.push_back(static_cast<char>(0xE0 | (c >> 12)));
            bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            bytes.push_back(static_cast<char>(0xF0 | (c >> 18)));
            bytes.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return core::Path(bytes);
}

std::optional<core::Path> findStoredFile(core::TextView stored, const core::CodePage& codePage) {
    core::Path found = findFileIgnoringCase(pathFromText(stored), asciiLookalikes(codePage));
    if (found.empty())
        return std::nullopt;
    return found;
}

} // namespace platform::posix
