#include "platform/posix/DetachedStart.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform::posix {

namespace {

// The first executable file named name in the folders of PATH; empty when there is none. A
// relative folder in PATH is skipped: it would name a different file in each working folder.
std::string onPath(const char* name) {
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t from = 0;
    while (from <= folders.size()) {
        std::size_t end = folders.find(':', from);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr(from, end - from);
        from = end + 1;
        if (folder.empty() || folder.front() != '/')
            continue;
        const std::string candidate = folder + '/' + name;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

void writeAll(int fd, const void* data, std::size_t size) {
    while (::write(fd, data, size) < 0 && errno == EINTR) {
    }
}

} // namespace

bool startWineProgram(const WineStart& start) {
    if (start.arguments.empty())
        return false;
    const std::string wine = onPath("wine");
    if (wine.empty())
        return false;

    // Everything the child needs is made before the fork: between fork and exec only calls that
    // are safe in a copy of a process with threads.
    std::vector<std::string> words{wine};
    words.insert(words.end(), start.arguments.begin(), start.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** entry = environ; entry && *entry; ++entry) {
        if (std::strncmp(*entry, "WINEPREFIX=", 11) != 0)
            variables.emplace_back(*entry);
    }
    if (!start.prefix.empty())
        variables.push_back("WINEPREFIX=" + start.prefix);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    const int nullFd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nullFd < 0)
        return false;
    // The grandchild reports a failed chdir or exec through this pipe; a successful exec closes
    // it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        ::close(nullFd);
        return false;
    }

    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        // The second fork leaves the program to init: this process never waits for it, and it
        // can never take the terminal back as a session leader could.
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            int error = 0;
            if (::chdir(start.folder.c_str()) != 0) {
                error = errno;
            } else {
                ::dup2(nullFd, 0);
                ::dup2(nullFd, 1);
                ::dup2(nullFd, 2);
                // None of this process's files (its X connection, its locks) go with it.
                ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
                ::execve(argv[0], argv.data(), envp.data());
                error = errno;
            }
            writeAll(report[1], &error, sizeof error);
            ::_exit(127);
        }
        if (grandchild < 0) {
            const int error = errno;
            writeAll(report[1], &error, sizeof error);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    ::close(nullFd);
    bool started = false;
    if (child > 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        int error = 0;
        ssize_t got;
        while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
        }
        started = got == 0;
    }
    ::close(report[0]);
    return started;
}

} // namespace platform::posix
