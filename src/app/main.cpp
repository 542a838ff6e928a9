#include "app/QtModule.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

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

// The package keeps the module in its private folder (bin/../TRELVY_MODULE_DIR); a build tree
// and a copy carried around keep it beside the program.
void* loadQtModule(std::string& error) {
    const std::string folder = programFolder();
    if (folder.empty()) {
        error = "the program's own folder cannot be found";
        return nullptr;
    }
    for (const std::string& candidate : {folder + "/../" TRELVY_MODULE_DIR "/" + qtModule::fileName,
                                         folder + "/" + qtModule::fileName}) {
        if (access(candidate.c_str(), F_OK) != 0)
            continue;
        if (void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL))
            return module;
        const char* reason = dlerror();
        error = reason ? reason : candidate;
        return nullptr;
    }
    error = std::string(qtModule::fileName) + " is not installed";
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    void* module = loadQtModule(error);
    if (!module) {
        std::fprintf(stderr, "trelvy: the window module cannot be loaded (%s).\n", error.c_str());
        return 2;
    }
    const auto entry = reinterpret_cast<qtModule::Entry>(dlsym(module, qtModule::entryName));
    if (!entry) {
        std::fprintf(stderr, "trelvy: the window module cannot be loaded (%s has no %s).\n",
                     qtModule::fileName, qtModule::entryName);
        return 2;
    }
    // The module stays loaded to the end: the toolkit's objects outlive main's return.
    return entry(argc, argv);
}
