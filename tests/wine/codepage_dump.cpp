// The ANSI code page that the program takes WWWC to read wwwc.ini in, for this environment,
// printed as cp_probe prints Wine's GetACP().
#include "platform/posix/IconvCodePages.h"

#include <cstdio>

int main() {
    std::printf("%d\n", platform::posix::wineAnsiCodePage());
    return 0;
}
