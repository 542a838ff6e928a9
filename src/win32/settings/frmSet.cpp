#include "win32/settings/frmSet.h"

namespace win32ui {

// Not built yet: the window is still to come.
void showSettings(HWND, AppContext&, const std::vector<core::Text>&, int, const ProfilesApplied&) {}

} // namespace win32ui
