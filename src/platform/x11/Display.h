#pragma once

namespace platform {

// Whether a window system can be reached: a Wayland display is named, or the X display named
// by DISPLAY accepts a connection. Checked before the toolkit starts, which aborts without one.
bool displayAvailable();

} // namespace platform
