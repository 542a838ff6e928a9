#pragma once

#include "core/DialogBackend.h"

// The standard dialogs' records and backend interface are the core's (core/DialogBackend.h):
// clsDialog hands them to the backend in use, the Qt dialogs unless a test put its own script
// in their place.
namespace platform {

// Replaces the backend in use (not owned); nullptr goes back to the Qt dialogs.
void setDialogBackend(core::DialogBackend* backend);
core::DialogBackend& dialogBackend();

} // namespace platform
