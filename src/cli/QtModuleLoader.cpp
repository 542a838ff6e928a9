#include "cli/QtModuleLoader.h"

#include "platform/posix/PathNames.h"
#include "platform/posix/TrustedPaths.h"

#include <climits>
#include <dlfcn.h>
#include <unistd.h>
#include <vector>

namespace cli {

namespace {

constexpr const char* moduleName = "libtrelvy-qt.so";
constexpr const char* entryName = "trelvyQtMain";

// The folder of the running program as the kernel knows it, every link resolved; never argv[0],
// which the caller chooses, since code is loaded from here.
std::string programFolder() {
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size() - 1)
        return {};
    const std::string path(buffer.data(), static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The module that belongs to this copy of the program: the installed program's is in the folder
// it was installed to, named by its absolute path when it was built; any other copy (a build
// tree, a folder carried around) keeps its module beside it. Never a path through "..": the
// folder above the program's may be anyone's.
std::string moduleFor(const std::string& folder) {
    const std::string installed = platform::posix::canonicalPath(TRELVY_INSTALLED_PROGRAM_DIR);
    if (!installed.empty() && installed == folder)
        return std::string(TRELVY_INSTALLED_MODULE_DIR "/") + moduleName;
    return folder + "/" + moduleName;
}

} // namespace

QtEntry loadQtModule(std::string& error) {
    const std::string folder = programFolder();
    if (folder.empty()) {
        error = "the program's own folder cannot be found";
        return nullptr;
    }
    const std::string candidate = moduleFor(folder);
    if (access(candidate.c_str(), F_OK) != 0) {
        error = std::string(moduleName) + " is not installed";
        return nullptr;
    }
    // Code loaded here runs as the user: a module that another user could have put there or
    // changed is not loaded, whoever else it might be.
    if (!platform::posix::isTrustedFile(candidate)) {
        error = candidate + " or its folder may be changed by other users";
        return nullptr;
    }
    // Loaded for the rest of the run: the toolkit's objects outlive the entry's return.
    void* module = dlopen(candidate.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module) {
        const char* reason = dlerror();
        error = reason ? reason : candidate;
        return nullptr;
    }
    if (auto entry = reinterpret_cast<QtEntry>(dlsym(module, entryName)))
        return entry;
    error = candidate + " has no " + entryName;
    return nullptr;
}

} // namespace cli
