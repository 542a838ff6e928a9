#pragma once

#include "ui/win32/AppContext.h"

#include "core/Text.h"

#include <vector>

#include <windows.h>

namespace ui::win32 {

// The main window: the profile list, Change, Settings and the version text, from the dialog
// template IDD_FRMMAIN. Modeless: the program's message loop passes it its messages
// (isDialogMessage).
class frmMain {
public:
    // silent: /s on the command line, a WWWC started since is closed without asking.
    frmMain(ui::win32::AppContext& app, bool silent);
    ~frmMain();
    frmMain(const frmMain&) = delete;
    frmMain& operator=(const frmMain&) = delete;

    // Loading makes the window, hidden, and runs the load step once; unloading runs the close
    // step once and destroys the window.
    void Load();
    void Unload();
    bool isLoaded() const { return m_window != nullptr; }
    void Show();

    // Performs exactly what the Change button does.
    void PushButton();
    // Whether a switch reached wwwc.ini.
    bool switchSucceeded() const { return m_switchSucceeded; }

    HWND window() const { return m_window; }
    HWND control(int id) const { return GetDlgItem(m_window, id); }
    // The list's entries as it shows them.
    std::vector<core::Text> profileNames() const;

    // Shows the profile list that the settings window applied, with entry current chosen;
    // Change and the list are usable only when it holds a profile.
    void showAppliedProfiles(const std::vector<core::Text>& names, int current);

    // Whether message is for this window and was handled (keyboard navigation, Enter, access
    // keys), for the message loop.
    bool isDialogMessage(MSG& message);

private:
    static INT_PTR CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR handle(UINT message, WPARAM wParam, LPARAM lParam);

    void layout();
    void Form_Load();
    void Form_QueryUnload();
    void cmdChange_Click();
    void cmdSet_Click();
    void centre();
    void moveToStoredPosition();
    // Where another copy's main window stands already, this one goes a title bar further.
    void stepAsideFromOtherCopies();
    void fillList(const std::vector<core::Text>& names, int current);

    ui::win32::AppContext& m_app;
    bool m_silent;
    HWND m_window = nullptr;
    HFONT m_versionFont = nullptr;
    HICON m_bigIcon = nullptr;
    HICON m_smallIcon = nullptr;
    core::Text m_wwwcIniPath;
    bool m_placed = false; // shown, or moved to a stored position: its position means something
    bool m_switchSucceeded = false;
    bool m_unloading = false;
};

} // namespace ui::win32
