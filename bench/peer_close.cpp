// Time from the close request to WWWC's window being gone: waits until WWWC's main window is
// there (up to a minute), then closes it through the program's own platform call and prints the
// milliseconds that call took, or "not closed". Run by bench/wine.sh.
#include "platform/x11/PeerWindow.h"

#include <QElapsedTimer>
#include <QThread>
#include <cstdio>

int main() {
    const QString windowClass = QStringLiteral("WWWCWindowClass");
    const QString executable = QStringLiteral("wwwc.exe");
    QElapsedTimer waited;
    waited.start();
    platform::WindowHandle window = 0;
    while (!(window = platform::findPeerWindow(windowClass, executable)) &&
           waited.elapsed() < 60000)
        QThread::msleep(50);
    if (!window) {
        std::puts("no WWWC");
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    const bool closed = platform::closePeerWindow(window);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (!closed) {
        std::puts("not closed");
        return 1;
    }
    std::printf("%.1f\n", ms);
    return 0;
}
