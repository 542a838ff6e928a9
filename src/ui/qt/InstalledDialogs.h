#pragma once

#include "core/DialogBackend.h"

// The standard dialogs' records and backend interface are the core's (core/DialogBackend.h):
// core::clsDialog hands them to the backend in use, the Qt dialogs unless a test put its own
// script in their place.
namespace ui::qt {

// Replaces the backend in use (not owned); nullptr goes back to the Qt dialogs.
void setDialogBackend(core::DialogBackend* backend);
core::DialogBackend& dialogBackend();

// The backend in use when each dialog is shown, not when the wrapper was made: a test may put its
// script in place after the window holding the wrapper exists.
core::DialogBackend& installedDialogBackend();

} // namespace ui::qt
