#include "cli/QtModuleLoader.h"

#include <climits>
#include <dlfcn.h>
#include <unistd.h>
#include <vector>

namespace cli {

namespace {

constexpr const char* moduleName = "libtrelvy-qt.so";
constexpr const char* entryName = "trelvyQtMain";

// The folder of the running program as the kernel knows it; never argv[0], which the caller
// chooses, since code is loaded from here.
std::string programFolder() {
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size() - 1)
        return {};
    const std::string path(buffer.data(), static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

QtEntry loadQtModule(std::string& error) {
    const std::string folder = programFolder();
    if (folder.empty()) {
        error = "the program's own folder cannot be found";
        return nullptr;
    }
    // The package keeps the module in its private folder; a build tree and a copy carried
    // around keep it beside the program.
    for (const std::string& candidate :
         {folder + "/../" TRELVY_MODULE_DIR "/" + moduleName, folder + "/" + moduleName}) {
        if (access(candidate.c_str(), F_OK) != 0)
            continue;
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
    error = std::string(moduleName) + " is not installed";
    return nullptr;
}

} // namespace cli
