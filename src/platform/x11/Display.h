#pragma once

struct xcb_connection_t;

namespace platform::x11 {

// Whether a window system can be reached: a Wayland display is named, or the X display named
// by DISPLAY accepts a connection. Checked before the toolkit starts, which aborts without one.
// The X connection it makes stays open as the run's own (keptConnection), so that looking for
// and closing WWWC's window needs no other.
bool displayAvailable();

// The connection that displayAvailable made and kept, or null (none made, or it broke).
xcb_connection_t* keptConnection();
// Hands the kept connection over to the caller (null when there is none): it is no longer kept.
xcb_connection_t* releaseKeptConnection();
// Keeps connection, a working connection to DISPLAY made elsewhere, as displayAvailable would.
void keepConnection(xcb_connection_t* connection);
// Closes the kept connection: once the toolkit talks to the display with its own.
void closeKeptConnection();

} // namespace platform::x11
