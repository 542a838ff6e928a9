#include "ui/win32/frmSet.h"

#include "core/IniLayout.h"
#include "core/IniView.h"
#include "core/PathText.h"
#include "core/ProfileStore.h"
#include "core/SettingsCommands.h"
#include "core/SettingsEdit.h"
#include "core/SettingsMessages.h"
#include "core/StringTable.h"
#include "core/WindowPlacement.h"
#include "core/clsDialog.h"
#include "platform/win32/Win32Paths.h"
#include "ui/win32/Captions.h"
#include "ui/win32/FieldControls.h"
#include "ui/win32/InputBox.h"
#include "ui/win32/SettingsIds.h"
#include "ui/win32/Win32DialogBackend.h"
#include "ui/win32/Win32MessageBox.h"
#include "ui/win32/Win32Twips.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>

using core::Text;
using core::TextView;
using namespace core::strings;

// The settings window: the path of wwwc.ini, the profiles' proxy values and the profile list
// commands, over the core's working copy (core::SettingsEdit) and commands
// (core::SettingsCommands), which decide and ask through this window; this class shows.
class frmSet : private core::SettingsWindow {
public:
    frmSet(ui::win32::AppContext& app, std::vector<Text> names, int current,
           ui::win32::ProfilesApplied applied, core::DialogBackend& dialogs, bool modal)
        : m_app(app), m_names(std::move(names)), m_current(current), m_applied(std::move(applied)),
          m_dialogs(dialogs), m_modal(modal) {}

    static INT_PTR CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    HWND item(int id) const { return GetDlgItem(m_hwnd, id); }
    bool checked(int id) const { return IsDlgButtonChecked(m_hwnd, id) == BST_CHECKED; }

    void Form_Load();
    void widenCaptions();
    void placeOverOwner();
    INT_PTR onCommand(int id, int code, HWND control);
    void close();

    void cboSetName_Click();
    void cboSetName_GotFocus();
    void showProfile(int index);
    void StoreProfileFields(int index);
    std::array<Text, core::proxyKeys.size()> fieldTexts() const;
    void setField(int id, TextView text);

    // The window as it is without profiles: every field at its default.
    void showDefaults();

    void txtField_Change(int id);
    void txtPort_Change(int id);
    void checkBox_Click();
    void enablingRule();
    void SetControlsEnabled(bool enabled, std::initializer_list<int> controls);
    void refreshApply();

    void cmdMenu_Click();
    void mnuProfileItem_Click(short Index);
    // What a list command changed, shown in the list and the fields.
    void showListChange(const core::SettingsCommands::ListChange& change);

    bool cmdCange_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdRef_Click();
    // Apply found trelvy.ini changed by another copy: the working copy was read from it again.
    void reloadProfiles();

    // core::SettingsWindow: the boxes, the chooser and what is shown while a command runs.
    Text inputBox(TextView prompt, TextView title, TextView text) override;
    int messageBox(TextView text, int style) override;
    Text chooseWwwcIni(TextView path) override;
    std::optional<core::Path> findWwwcIni(TextView stored) override;
    void storeFields() override;
    void showEntry(int index) override;
    void showWwwcIniPath(TextView path) override;
    void showApply() override;

    ui::win32::AppContext& m_app;
    std::vector<Text> m_names;
    int m_current;
    ui::win32::ProfilesApplied m_applied;
    core::DialogBackend& m_dialogs;
    bool m_modal;
    HWND m_hwnd = nullptr;
    std::optional<core::SettingsEdit> m_edit;
    std::optional<core::SettingsCommands> m_commands;
    // Each box's last acceptable text, by its index in core::proxyKeys, which a refused edit goes
    // back to.
    std::array<Text, core::proxyKeys.size()> m_fieldTexts;
    // Set while the program itself fills the controls: their change is no edit.
    int m_filling = 0;
};

namespace {

using ui::win32::fieldKey;

int fieldControl(std::size_t key) {
    return ui::win32::fieldControls[key].control;
}

LPARAM textParam(const Text& text) {
    return reinterpret_cast<LPARAM>(text.c_str());
}

} // namespace

INT_PTR CALLBACK frmSet::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* form = reinterpret_cast<frmSet*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        form->m_hwnd = window;
        form->widenCaptions();
        form->Form_Load();
        form->placeOverOwner();
        // The path box takes the focus first.
        SetFocus(form->item(IDC_TXTWWWC));
        return FALSE;
    }
    auto* form = reinterpret_cast<frmSet*>(GetWindowLongPtrW(window, DWLP_USER));
    if (!form)
        return FALSE;
    switch (message) {
    case WM_COMMAND:
        return form->onCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
    case WM_CTLCOLORSTATIC:
        // The read-only path box looks like the enabled box it stands for.
        if (reinterpret_cast<HWND>(lParam) == form->item(IDC_TXTWWWC)) {
            SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
            return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
        }
        return FALSE;
    case WM_NCDESTROY:
        SetWindowLongPtrW(window, DWLP_USER, 0);
        if (!form->m_modal)
            delete form;
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR frmSet::onCommand(int id, int code, HWND control) {
    if (const std::size_t key = fieldKey(id); key < core::proxyKeys.size()) {
        switch (core::proxyKeys[key].kind) {
        case core::ValueKind::Flag:
            if (code != BN_CLICKED)
                break;
            // Either box of the enabling rule, or another one: an edit like any.
            if (core::enablesFields(key)) {
                checkBox_Click();
            } else if (m_filling == 0) {
                m_edit->edited();
                refreshApply();
            }
            break;
        case core::ValueKind::Number:
            if (code == EN_CHANGE)
                txtPort_Change(id);
            break;
        case core::ValueKind::Text:
            if (code == EN_CHANGE)
                txtField_Change(id);
            break;
        }
        return TRUE;
    }
    switch (id) {
    case IDC_CBOSETNAME:
        if (code == CBN_SELCHANGE)
            cboSetName_Click();
        else if (code == CBN_SETFOCUS)
            cboSetName_GotFocus();
        return TRUE;
    case IDC_CMDMENU:
        cmdMenu_Click();
        return TRUE;
    case IDM_PROFILEITEM_0:
    case IDM_PROFILEITEM_1:
    case IDM_PROFILEITEM_3:
    case IDM_PROFILEITEM_4:
        // Only a menu sends these (control is null): its item's click.
        if (!control)
            mnuProfileItem_Click(static_cast<short>(id - IDM_PROFILEITEM_0));
        return TRUE;
    case IDC_CMDCANGE:
        cmdCange_Click();
        return TRUE;
    case IDOK:
    case IDC_CMDOK:
        cmdOK_Click();
        return TRUE;
    // Escape and the close box come as IDCANCEL.
    case IDCANCEL:
    case IDC_CMDCANCEL:
        cmdCancel_Click();
        return TRUE;
    case IDC_CMDREF:
        cmdRef_Click();
        return TRUE;
    default:
        return FALSE;
    }
}

void frmSet::Form_Load() {
    const core::IniView settings(m_app.store, m_app.settingsPath, m_app.codePage);
    const Text wwwcIniPath = settings.readText(core::iniLayout::profile, core::iniLayout::wwwcIni);
    ui::win32::setControlText(item(IDC_TXTWWWC), wwwcIniPath);
    // Every character of the password shows as "*".
    SendMessageW(item(IDC_TXTPASS), EM_SETPASSWORDCHAR, u'*', 0);

    HWND list = item(IDC_CBOSETNAME);
    for (const Text& name : m_names)
        SendMessageW(list, CB_ADDSTRING, 0, textParam(name));
    // The file is read without entries too: Apply saves only over the file as it was read here.
    const core::ProfileStore stored = core::ProfileStore::load(settings);
    m_edit.emplace(m_names, stored, m_current, m_app.codePage, m_app.wwwcCodePage);
    m_commands.emplace(*m_edit, static_cast<core::SettingsWindow&>(*this), m_app.store,
                       m_app.settingsPath, core::pathText(m_app.settingsPath), wwwcIniPath);
    showDefaults();
    if (m_edit->size() > 0) {
        SendMessageW(list, CB_SETCURSEL, m_edit->current(), 0);
        showProfile(m_edit->current());
    } else {
        SetControlsEnabled(false, {IDC_CBOSETNAME, IDC_CHKUSEPROXY});
    }
    enablingRule();
    refreshApply();
}

// The table's widths were made for another face: a caption that needs more room runs on to the
// right. Where a box stands beside it (the path's, the list's) that box gives the room up from
// its left edge, and the two boxes keep one left edge, as in the table.
void frmSet::widenCaptions() {
    const HWND path = item(IDC_TXTWWWC);
    const HWND list = item(IDC_CBOSETNAME);
    const int gap =
        ui::win32::placeInParent(list).left - ui::win32::placeInParent(item(IDC_LBL_1_0)).right;
    const int boxes = std::max(ui::win32::fitCaption(item(IDC_LBLPATH), nullptr, 0),
                               ui::win32::fitCaption(item(IDC_LBL_1_0), nullptr, 0)) +
                      gap;
    ui::win32::moveLeftEdge(path, boxes);
    ui::win32::moveLeftEdge(list, boxes);
    // A check box is its own caption.
    for (const ui::win32::FieldControl& field : ui::win32::fieldControls)
        ui::win32::fitCaption(item(field.caption != 0 ? field.caption : field.control), nullptr, 0);
}

void frmSet::placeOverOwner() {
    HWND owner = GetWindow(m_hwnd, GW_OWNER);
    // A hidden owner (the notification-area icon's window) is no place to stand over.
    if (owner && !IsWindowVisible(owner))
        owner = nullptr;
    RECT ownerRect{};
    if (owner) {
        GetWindowRect(owner, &ownerRect);
    } else {
        // Without an owner the window stands over the work area of its own screen.
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        GetMonitorInfoW(MonitorFromWindow(m_hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
        ownerRect = monitor.rcWork;
    }
    RECT own{};
    GetWindowRect(m_hwnd, &own);
    const core::Point place =
        core::placeOverOwner({ownerRect.left, ownerRect.top, ownerRect.right - ownerRect.left,
                              ownerRect.bottom - ownerRect.top},
                             {own.right - own.left, own.bottom - own.top},
                             ui::win32::screenLayout(ui::win32::windowDpi(owner ? owner : m_hwnd)));
    SetWindowPos(m_hwnd, nullptr, place.x, place.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void frmSet::close() {
    if (m_modal)
        EndDialog(m_hwnd, 0);
    else
        DestroyWindow(m_hwnd);
}

// The user chose another entry, by mouse, keyboard or wheel: the fields go back into the
// profile they were shown for before the new one is shown. Choosing is no edit.
void frmSet::cboSetName_Click() {
    const int index = static_cast<int>(SendMessageW(item(IDC_CBOSETNAME), CB_GETCURSEL, 0, 0));
    if (index < 0 || index == m_edit->current())
        return;
    StoreProfileFields(m_edit->current());
    m_edit->select(index);
    showProfile(index);
}

void frmSet::cboSetName_GotFocus() {
    StoreProfileFields(m_edit->current());
}

void frmSet::showProfile(int index) {
    if (index < 0 || index >= m_edit->size())
        return;
    const core::ProfileFields& profile = m_edit->profiles()[static_cast<std::size_t>(index)];
    ++m_filling;
    for (std::size_t k = 0; k < core::proxyKeys.size(); ++k) {
        if (core::proxyKeys[k].kind == core::ValueKind::Flag)
            CheckDlgButton(m_hwnd, fieldControl(k),
                           core::flagSet(profile.values[k]) ? BST_CHECKED : BST_UNCHECKED);
        else
            setField(fieldControl(k), profile.values[k]);
    }
    --m_filling;
    enablingRule();
}

void frmSet::showDefaults() {
    ++m_filling;
    for (std::size_t k = 0; k < core::proxyKeys.size(); ++k) {
        const std::string_view value = core::proxyKeys[k].defaultValue;
        if (core::proxyKeys[k].kind == core::ValueKind::Flag)
            CheckDlgButton(m_hwnd, fieldControl(k), BST_UNCHECKED);
        else
            setField(fieldControl(k), Text(value.begin(), value.end()));
    }
    --m_filling;
}

void frmSet::setField(int id, TextView text) {
    ui::win32::setControlText(item(id), text);
    m_fieldTexts[fieldKey(id)] = Text(text);
}

std::array<Text, core::proxyKeys.size()> frmSet::fieldTexts() const {
    std::array<Text, core::proxyKeys.size()> values;
    for (std::size_t k = 0; k < core::proxyKeys.size(); ++k) {
        if (core::proxyKeys[k].kind == core::ValueKind::Flag)
            values[k] = checked(fieldControl(k)) ? u"1" : u"0";
        else
            values[k] = ui::win32::controlText(item(fieldControl(k)));
    }
    return values;
}

void frmSet::StoreProfileFields(int index) {
    if (index < 0 || index != m_edit->current())
        return;
    // An empty port stands for 0, and the box says so: a change like any edit.
    for (std::size_t k = 0; k < core::proxyKeys.size(); ++k) {
        if (core::proxyKeys[k].kind != core::ValueKind::Number ||
            !ui::win32::controlText(item(fieldControl(k))).empty())
            continue;
        ++m_filling;
        setField(fieldControl(k), u"0");
        --m_filling;
        m_edit->edited();
        refreshApply();
    }
    m_edit->storeFields(fieldTexts());
}

void frmSet::txtField_Change(int id) {
    if (m_filling)
        return;
    // These go into one line of trelvy.ini and, on a switch, of wwwc.ini: the working copy
    // says what each can store.
    const int key = static_cast<int>(fieldKey(id));
    ++m_filling;
    const bool taken = ui::win32::takeEdit(item(id), m_fieldTexts[static_cast<std::size_t>(key)],
                                           [this, key](TextView text, std::size_t& cursor) {
                                               return m_edit->fieldInput(key, text, cursor);
                                           });
    --m_filling;
    if (!taken)
        return;
    m_edit->edited();
    refreshApply();
}

void frmSet::txtPort_Change(int id) {
    if (m_filling)
        return;
    // A whole number from 0 to 65535: anything else typed or pasted is undone.
    Text& before = m_fieldTexts[fieldKey(id)];
    const Text typed = ui::win32::controlText(item(id));
    DWORD start = 0;
    SendMessageW(item(id), EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    std::size_t cursor = start;
    const std::optional<Text> port = core::portInput(typed, cursor);
    if (!port || *port != typed) {
        ++m_filling;
        const std::size_t back = port ? cursor : std::min<std::size_t>(before.size(), start);
        setField(id, port ? *port : Text(before));
        SendMessageW(item(id), EM_SETSEL, back, back);
        --m_filling;
        if (!port)
            return;
    }
    before = *port;
    m_edit->edited();
    refreshApply();
}

// Either box of the enabling rule, ticked or cleared by the user.
void frmSet::checkBox_Click() {
    if (m_filling)
        return;
    enablingRule();
    m_edit->edited();
    refreshApply();
}

// The proxy group lives with the proxy box, the authentication group with both boxes; clearing
// a box keeps the values of what it disables.
void frmSet::enablingRule() {
    const auto enabled =
        core::enabledFields([this](std::size_t k) { return checked(fieldControl(k)); });
    for (std::size_t k = 0; k < core::proxyKeys.size(); ++k) {
        if (core::proxyKeys[k].enabledBy.empty())
            continue;
        const ui::win32::FieldControl& field = ui::win32::fieldControls[k];
        if (field.caption != 0)
            SetControlsEnabled(enabled[k], {field.caption});
        SetControlsEnabled(enabled[k], {field.control});
    }
}

// A disabled text box takes the button face's colour, an enabled one the window's: the
// system's own colours for edit boxes.
void frmSet::SetControlsEnabled(bool enabled, std::initializer_list<int> controls) {
    for (const int id : controls)
        EnableWindow(item(id), enabled ? TRUE : FALSE);
}

void frmSet::refreshApply() {
    EnableWindow(item(IDC_CMDCANGE), m_edit->applyEnabled() ? TRUE : FALSE);
}

void frmSet::cmdMenu_Click() {
    if (m_edit->current() != -1)
        StoreProfileFields(m_edit->current());
    HMENU menu = LoadMenuW(m_app.instance, MAKEINTRESOURCEW(IDM_PROFILE));
    if (!menu)
        return;
    HMENU items = GetSubMenu(menu, 0);
    const UINT listCommands = m_edit->size() > 0 ? MF_ENABLED : MF_GRAYED;
    EnableMenuItem(items, IDM_PROFILEITEM_0, MF_BYCOMMAND | listCommands);
    EnableMenuItem(items, IDM_PROFILEITEM_1, MF_BYCOMMAND | listCommands);
    // Its top-left corner at the button's top-right corner.
    RECT button{};
    GetWindowRect(item(IDC_CMDMENU), &button);
    const int chosen =
        TrackPopupMenu(items, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_LEFTBUTTON,
                       button.right, button.top, 0, m_hwnd, nullptr);
    DestroyMenu(menu);
    if (chosen != 0)
        mnuProfileItem_Click(static_cast<short>(chosen - IDM_PROFILEITEM_0));
}

void frmSet::mnuProfileItem_Click(short Index) {
    showListChange(m_commands->profileMenuItem(Index));
}

void frmSet::showListChange(const core::SettingsCommands::ListChange& change) {
    using Kind = core::SettingsCommands::ListChange::Kind;
    HWND list = item(IDC_CBOSETNAME);
    switch (change.kind) {
    case Kind::None:
        return;
    case Kind::Renamed: {
        const Text& name = m_edit->profiles()[static_cast<std::size_t>(change.index)].name;
        SendMessageW(list, CB_DELETESTRING, change.index, 0);
        SendMessageW(list, CB_INSERTSTRING, change.index, textParam(name));
        SendMessageW(list, CB_SETCURSEL, change.index, 0);
        refreshApply();
        return;
    }
    case Kind::Added:
        SendMessageW(list, CB_ADDSTRING, 0,
                     textParam(m_edit->profiles()[static_cast<std::size_t>(change.index)].name));
        SendMessageW(list, CB_SETCURSEL, m_edit->current(), 0);
        SetControlsEnabled(true, {IDC_CBOSETNAME, IDC_CHKUSEPROXY});
        showProfile(m_edit->current());
        refreshApply();
        return;
    case Kind::Removed:
        break;
    }
    SendMessageW(list, CB_DELETESTRING, change.index, 0);
    if (m_edit->size() > 0) {
        // The fields showed the profile deleted; nothing of them is kept.
        SendMessageW(list, CB_SETCURSEL, m_edit->current(), 0);
        showProfile(m_edit->current());
        refreshApply();
        return;
    }
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetControlsEnabled(false, {IDC_CBOSETNAME, IDC_CHKUSEPROXY});
    // The window looks as it does when opened without profiles.
    showDefaults();
    enablingRule();
    refreshApply();
}

bool frmSet::cmdCange_Click() {
    const core::SettingsCommands::Applied applied = m_commands->apply();
    if (applied == core::SettingsCommands::Applied::Reloaded)
        reloadProfiles();
    if (!core::SettingsCommands::okCloses(applied))
        return false;
    if (m_applied) {
        std::vector<Text> names;
        for (const core::ProfileFields& profile : m_edit->profiles())
            names.push_back(profile.name);
        m_applied(names, m_edit->current());
    }
    return true;
}

void frmSet::reloadProfiles() {
    HWND list = item(IDC_CBOSETNAME);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    std::vector<Text> names;
    for (const core::ProfileFields& profile : m_edit->profiles()) {
        SendMessageW(list, CB_ADDSTRING, 0, textParam(profile.name));
        names.push_back(profile.name);
    }
    SetControlsEnabled(!names.empty(), {IDC_CBOSETNAME, IDC_CHKUSEPROXY});
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(m_edit->current()), 0);
    if (m_edit->current() >= 0) {
        showProfile(m_edit->current());
    } else {
        // The window looks as it does when opened without profiles.
        showDefaults();
        enablingRule();
    }
    refreshApply();
    // The main window lists what the file lists now, as after an Apply.
    if (m_applied)
        m_applied(names, m_edit->current());
}

void frmSet::cmdOK_Click() {
    // A failed save keeps the window open, so that the edits can still be saved or dropped.
    if (cmdCange_Click())
        close();
}

void frmSet::cmdCancel_Click() {
    close();
}

void frmSet::cmdRef_Click() {
    m_commands->choose();
}

Text frmSet::inputBox(TextView prompt, TextView title, TextView text) {
    // What the box takes as a profile's name.
    return ui::win32::inputBox(m_hwnd, prompt, title, text,
                               [this](TextView typed, std::size_t& cursor) {
                                   return m_edit->fieldInput(-1, typed, cursor);
                               });
}

int frmSet::messageBox(TextView text, int style) {
    return ui::win32::messageBox(m_hwnd, text, style);
}

Text frmSet::chooseWwwcIni(TextView path) {
    core::clsDialog dialog(m_dialogs, ui::win32::currentFolder());
    dialog.hWnd(ui::win32::windowId(m_hwnd));
    dialog.Filter(u"wwwc.ini|wwwc.ini|");
    dialog.FileName(u"wwwc.ini");
    dialog.Title(u"wwwc.ini の選択");
    // Where the file already is.
    if (!path.empty())
        dialog.CurrentDir(core::Path(path).parent_path().u16string());
    dialog.ShowOpen();
    return dialog.FileName();
}

std::optional<core::Path> frmSet::findWwwcIni(TextView stored) {
    return platform::win32::findOrdinaryFile(stored);
}

void frmSet::storeFields() {
    StoreProfileFields(m_edit->current());
}

void frmSet::showEntry(int index) {
    if (index == m_edit->current())
        return;
    m_edit->select(index);
    SendMessageW(item(IDC_CBOSETNAME), CB_SETCURSEL, index, 0);
    showProfile(index);
}

void frmSet::showWwwcIniPath(TextView path) {
    ui::win32::setControlText(item(IDC_TXTWWWC), path);
}

void frmSet::showApply() {
    refreshApply();
}

namespace ui::win32 {

void showSettings(HWND owner, AppContext& app, const std::vector<core::Text>& names, int current,
                  const ProfilesApplied& profilesApplied) {
    Win32DialogBackend dialogs;
    frmSet form(app, names, current, profilesApplied, dialogs, true);
    DialogBoxParamW(app.instance, MAKEINTRESOURCEW(IDD_FRMSET), owner, frmSet::dialogProc,
                    reinterpret_cast<LPARAM>(&form));
}

HWND createSettings(HWND owner, AppContext& app, const std::vector<core::Text>& names, int current,
                    const ProfilesApplied& profilesApplied, core::DialogBackend& dialogs) {
    auto* form = new frmSet(app, names, current, profilesApplied, dialogs, false);
    HWND window = CreateDialogParamW(app.instance, MAKEINTRESOURCEW(IDD_FRMSET), owner,
                                     frmSet::dialogProc, reinterpret_cast<LPARAM>(form));
    if (!window)
        delete form;
    return window;
}

} // namespace ui::win32
