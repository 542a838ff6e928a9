#include "ui/qt/InstalledDialogs.h"

#include "ui/qt/DialogQt.h"

namespace ui::qt {

namespace {

core::DialogBackend* g_backend = nullptr;

class InstalledBackend final : public core::DialogBackend {
public:
    int getOpenFileName(core::OpenFileNameRecord& ofn) override {
        return dialogBackend().getOpenFileName(ofn);
    }
    int getOpenFileNamePreview(core::OpenFileNameRecord& ofn) override {
        return dialogBackend().getOpenFileNamePreview(ofn);
    }
    int chooseColor(core::ChooseColorRecord& cc) override {
        return dialogBackend().chooseColor(cc);
    }
    int chooseFont(core::ChooseFontRecord& cf) override { return dialogBackend().chooseFont(cf); }
    int pickIconDlg(core::PickIconRecord& pick) override {
        return dialogBackend().pickIconDlg(pick);
    }
    int logPixelsY(core::WindowId hwnd) override { return dialogBackend().logPixelsY(hwnd); }
    int getVersionEx(core::OsVersionInfo& info) override {
        return dialogBackend().getVersionEx(info);
    }
};

} // namespace

void setDialogBackend(core::DialogBackend* backend) {
    g_backend = backend;
}

core::DialogBackend& dialogBackend() {
    static QtDialogBackend qtBackend;
    return g_backend ? *g_backend : qtBackend;
}

core::DialogBackend& installedDialogBackend() {
    static InstalledBackend installed;
    return installed;
}

} // namespace ui::qt
