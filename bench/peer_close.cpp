// Time from the close request to WWWC's window being gone: waits until WWWC's main window is
// there (up to a minute), then closes it through the program's own platform call and prints the
// milliseconds that call took, or "not closed". Run by bench/wine.sh.
#include "core/Clock.h"
#include "core/Target.h"
#include "platform/x11/XcbPeerWindows.h"

#include <chrono>
#include <cstdio>

int main() {
    using namespace std::chrono;
    core::SteadyClock clock;
    platform::x11::XcbPeerWindows peers;
    const auto start = steady_clock::now();
    std::vector<core::PeerWindow> found;
    while ((found = peers.find(core::wwwc, clock, core::findBound)).empty() &&
           steady_clock::now() - start < seconds(60))
        clock.sleepFor(milliseconds(50));
    if (found.empty()) {
        std::puts("no WWWC");
        return 1;
    }
    const auto closing = steady_clock::now();
    const bool closed = peers.close({found.front().window}, clock, core::closeBound);
    const double ms = duration<double, std::milli>(steady_clock::now() - closing).count();
    if (!closed) {
        std::puts("not closed");
        return 1;
    }
    std::printf("%.1f\n", ms);
    return 0;
}
