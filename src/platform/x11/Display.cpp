#include "platform/x11/Display.h"

#include "platform/x11/XcbLibrary.h"

#include <cstdlib>

namespace platform::x11 {

namespace {

xcb_connection_t* g_kept = nullptr;

} // namespace

bool displayAvailable() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland)
        return true;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return false;
    // Without libxcb this program cannot reach an X server.
    if (!loadXcb())
        return false;
    closeKeptConnection();
    xcb_connection_t* connection = xcb().connect(nullptr, nullptr);
    const bool ok = connection && xcb().connection_has_error(connection) == 0;
    if (ok)
        g_kept = connection;
    else if (connection)
        xcb().disconnect(connection);
    return ok;
}

xcb_connection_t* keptConnection() {
    if (g_kept && xcb().connection_has_error(g_kept) != 0)
        closeKeptConnection();
    return g_kept;
}

xcb_connection_t* releaseKeptConnection() {
    xcb_connection_t* connection = g_kept;
    g_kept = nullptr;
    return connection;
}

void keepConnection(xcb_connection_t* connection) {
    closeKeptConnection();
    g_kept = connection;
}

void closeKeptConnection() {
    if (g_kept)
        xcb().disconnect(g_kept);
    g_kept = nullptr;
}

} // namespace platform::x11
