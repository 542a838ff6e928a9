#include "dialogs/DialogBackend.h"

#include "dialogs/DialogQt.h"

namespace platform {

namespace {

core::DialogBackend* g_backend = nullptr;

} // namespace

void setDialogBackend(core::DialogBackend* backend) {
    g_backend = backend;
}

core::DialogBackend& dialogBackend() {
    static QtDialogBackend qtBackend;
    return g_backend ? *g_backend : qtBackend;
}

} // namespace platform
