// A stand-in for the window module, for the tests that plant one where another user could: as
// soon as it is loaded it notes where it was loaded from in the file that
// TRELVY_PLANTED_MARKER names, and its entry ends the program with status 42.
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {

__attribute__((constructor)) void noteLoaded() {
    const char* marker = std::getenv("TRELVY_PLANTED_MARKER");
    Dl_info self{};
    if (!marker || !dladdr(reinterpret_cast<void*>(&noteLoaded), &self) || !self.dli_fname)
        return;
    if (std::FILE* file = std::fopen(marker, "a")) {
        std::fprintf(file, "%s\n", self.dli_fname);
        std::fclose(file);
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) int trelvyQtMain(int, char**, void*) {
    return 42;
}
