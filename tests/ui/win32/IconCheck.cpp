// Checks the icon of programs' files, for the package check: every file's first icon loads at
// every size, and each holds the same images as the first file (the installer and the
// uninstaller carry trelvy.exe's icon). Prints what is wrong; exit status 1 then.
// Usage: trelvy_icon_check FILE...
#include "support/IconImages.h"

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
    int status = 0;
    std::vector<std::string> first;
    for (int i = 1; i < argc; ++i) {
        const IconImages icon = iconImages(argv[i]);
        for (const std::string& problem : icon.problems) {
            std::printf("%ls: %s\n", argv[i], problem.c_str());
            status = 1;
        }
        if (i == 1) {
            first = icon.images;
        } else if (icon.images != first) {
            std::printf("%ls: not the icon of %ls\n", argv[i], argv[1]);
            status = 1;
        }
    }
    return status;
}
