#include "dialogs/DialogBackend.h"

#include "dialogs/DialogQt.h"

namespace platform {

namespace {

DialogBackend* g_backend = nullptr;

// What this system reports itself as: its dialogs take Unicode text, like the NT family.
constexpr int kOwnPlatformId = VER_PLATFORM_WIN32_NT;
int g_platformId = kOwnPlatformId;

constexpr quint32 kOsVersionInfoSize = 148;

} // namespace

void setDialogBackend(DialogBackend* backend) {
    g_backend = backend;
}

DialogBackend& dialogBackend() {
    static QtDialogBackend qtBackend;
    return g_backend ? *g_backend : qtBackend;
}

int getVersionEx(OsVersionInfo& info) {
    if (info.dwOSVersionInfoSize != kOsVersionInfoSize || g_platformId < 0)
        return 0;
    info.dwPlatformId = static_cast<quint32>(g_platformId);
    return 1;
}

QString textBeforeNul(const QString& buffer) {
    const qsizetype nul = buffer.indexOf(QChar(0));
    return nul < 0 ? buffer : buffer.left(nul);
}

void setPlatformIdForTesting(int platformId) {
    g_platformId = platformId;
}
void resetPlatformIdForTesting() {
    g_platformId = kOwnPlatformId;
}

} // namespace platform
