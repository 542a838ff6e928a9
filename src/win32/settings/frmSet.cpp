#include "win32/settings/frmSet.h"

#include "core/IniLayout.h"
#include "core/IniView.h"
#include "core/PathText.h"
#include "core/ProfileStore.h"
#include "core/SettingsEdit.h"
#include "core/SettingsMessages.h"
#include "core/StringTable.h"
#include "core/WindowPlacement.h"
#include "core/clsDialog.h"
#include "win32/Captions.h"
#include "win32/MessageBox.h"
#include "win32/Twips.h"
#include "win32/dialogs/Win32DialogBackend.h"
#include "win32/settings/InputBox.h"
#include "win32/settings/SettingsIds.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>

using core::Text;
using core::TextView;
using namespace core::strings;

// The settings window: the path of wwwc.ini, the profiles' proxy values and the profile list
// commands, over the core's working copy (core::SettingsEdit), which decides; this class shows.
class frmSet {
public:
    frmSet(win32ui::AppContext& app, std::vector<Text> names, int current,
           win32ui::ProfilesApplied applied, core::DialogBackend& dialogs, bool modal)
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

    void txtField_Change(int id);
    void txtPort_Change();
    void chkUseProxy_Click();
    void chkUsePass_Click();
    void checkBox_Click();
    void enablingRule();
    void SetControlsEnabled(bool enabled, std::initializer_list<int> controls);
    void refreshApply();

    void cmdMenu_Click();
    void mnuProfileItem_Click(short Index);
    void renameProfile();
    void deleteProfile();
    void addProfile();
    void showRefusal(const core::SettingsEdit::ListOutcome& outcome);
    // What the input box takes as a profile's name.
    win32ui::LineRule nameRule() const;

    bool cmdCange_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdRef_Click();
    void reportSaveFailure();
    // Apply found trelvy.ini changed by another copy: the working copy is read from it again.
    void reloadProfiles();

    win32ui::AppContext& m_app;
    std::vector<Text> m_names;
    int m_current;
    win32ui::ProfilesApplied m_applied;
    core::DialogBackend& m_dialogs;
    bool m_modal;
    HWND m_hwnd = nullptr;
    std::optional<core::SettingsEdit> m_edit;
    // The path of wwwc.ini as trelvy.ini holds it; the chooser alone changes it.
    Text m_wwwcIniPath;
    // The port box's last acceptable text, which a refused edit goes back to.
    Text m_portText = u"0";
    // The same for each text box, by its index in core::proxyKeys.
    std::array<Text, core::proxyKeys.size()> m_fieldTexts;
    // Set while the program itself fills the controls: their change is no edit.
    int m_filling = 0;
};

namespace {

// The proxy group and the authentication group of the enabling rule, in their order.
constexpr std::initializer_list<int> kProxyGroup = {IDC_LBL_1_1, IDC_LBL_1_2,     IDC_TXTSERVER,
                                                    IDC_TXTPORT, IDC_CHKUSECHACH, IDC_CHKUSEPASS};
constexpr std::initializer_list<int> kAuthGroup = {IDC_LBL_1_3, IDC_LBL_1_4, IDC_TXTUSER,
                                                   IDC_TXTPASS};

// The control of each proxy value, in the order of core::proxyKeys.
constexpr std::array<int, core::proxyKeys.size()> kFieldControls = {
    IDC_CHKUSEPROXY, IDC_TXTSERVER, IDC_TXTPORT, IDC_CHKUSECHACH,
    IDC_CHKUSEPASS,  IDC_TXTUSER,   IDC_TXTPASS};

int fieldControl(std::size_t key) {
    return kFieldControls[key];
}

// The index in core::proxyKeys of a field's control.
std::size_t fieldKey(int id) {
    return static_cast<std::size_t>(std::find(kFieldControls.begin(), kFieldControls.end(), id) -
                                    kFieldControls.begin());
}

Text entryText(HWND list, int index) {
    const LRESULT length = SendMessageW(list, CB_GETLBTEXTLEN, index, 0);
    if (length == CB_ERR)
        return {};
    Text text(static_cast<std::size_t>(length) + 1, u'\0');
    SendMessageW(list, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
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
    switch (id) {
    case IDC_CBOSETNAME:
        if (code == CBN_SELCHANGE)
            cboSetName_Click();
        else if (code == CBN_SETFOCUS)
            cboSetName_GotFocus();
        return TRUE;
    case IDC_TXTSERVER:
    case IDC_TXTUSER:
    case IDC_TXTPASS:
        if (code == EN_CHANGE)
            txtField_Change(id);
        return TRUE;
    case IDC_TXTPORT:
        if (code == EN_CHANGE)
            txtPort_Change();
        return TRUE;
    case IDC_CHKUSEPROXY:
        if (code == BN_CLICKED)
            chkUseProxy_Click();
        return TRUE;
    case IDC_CHKUSEPASS:
        if (code == BN_CLICKED)
            chkUsePass_Click();
        return TRUE;
    case IDC_CHKUSECHACH:
        if (code == BN_CLICKED && m_filling == 0) {
            m_edit->edited();
            refreshApply();
        }
        return TRUE;
    case IDC_CMDMENU:
        cmdMenu_Click();
        return TRUE;
    case IDM_PROFILEITEM_0:
    case IDM_PROFILEITEM_1:
    case IDM_PROFILEITEM_3:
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
    m_wwwcIniPath = settings.readText(core::iniLayout::profile, core::iniLayout::wwwcIni);
    win32ui::setControlText(item(IDC_TXTWWWC), m_wwwcIniPath);
    // Every character of the password shows as "*".
    SendMessageW(item(IDC_TXTPASS), EM_SETPASSWORDCHAR, u'*', 0);

    HWND list = item(IDC_CBOSETNAME);
    for (const Text& name : m_names)
        SendMessageW(list, CB_ADDSTRING, 0, textParam(name));
    // The file is read without entries too: Apply saves only over the file as it was read here.
    const core::ProfileStore stored = core::ProfileStore::load(settings);
    m_edit.emplace(m_names, stored, m_current, m_app.codePage, m_app.wwwcCodePage);
    ++m_filling;
    setField(IDC_TXTPORT, u"0");
    --m_filling;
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
        win32ui::placeInParent(list).left - win32ui::placeInParent(item(IDC_LBL_1_0)).right;
    const int boxes = std::max(win32ui::fitCaption(item(IDC_LBLPATH), nullptr, 0),
                               win32ui::fitCaption(item(IDC_LBL_1_0), nullptr, 0)) +
                      gap;
    win32ui::moveLeftEdge(path, boxes);
    win32ui::moveLeftEdge(list, boxes);
    for (const int id : {IDC_LBL_1_1, IDC_LBL_1_2, IDC_LBL_1_3, IDC_LBL_1_4, IDC_CHKUSEPROXY,
                         IDC_CHKUSECHACH, IDC_CHKUSEPASS})
        win32ui::fitCaption(item(id), nullptr, 0);
}

void frmSet::placeOverOwner() {
    HWND owner = GetWindow(m_hwnd, GW_OWNER);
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
                             win32ui::screenLayout(win32ui::windowDpi(owner ? owner : m_hwnd)));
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

void frmSet::setField(int id, TextView text) {
    win32ui::setControlText(item(id), text);
    if (id == IDC_TXTPORT)
        m_portText = Text(text);
    else
        m_fieldTexts[fieldKey(id)] = Text(text);
}

std::array<Text, core::proxyKeys.size()> frmSet::fieldTexts() const {
    std::array<Text, core::proxyKeys.size()> values;
    for (std::size_t k = 0; k < core::proxyKeys.size(); ++k) {
        if (core::proxyKeys[k].kind == core::ValueKind::Flag)
            values[k] = checked(fieldControl(k)) ? u"1" : u"0";
        else
            values[k] = win32ui::controlText(item(fieldControl(k)));
    }
    return values;
}

void frmSet::StoreProfileFields(int index) {
    if (index < 0 || index != m_edit->current())
        return;
    // An empty port stands for 0, and the box says so: a change like any edit.
    if (win32ui::controlText(item(IDC_TXTPORT)).empty()) {
        ++m_filling;
        setField(IDC_TXTPORT, u"0");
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
    const bool taken = win32ui::takeEdit(item(id), m_fieldTexts[static_cast<std::size_t>(key)],
                                         [this, key](TextView text, std::size_t& cursor) {
                                             return m_edit->fieldInput(key, text, cursor);
                                         });
    --m_filling;
    if (!taken)
        return;
    m_edit->edited();
    refreshApply();
}

void frmSet::txtPort_Change() {
    if (m_filling)
        return;
    // A whole number from 0 to 65535: anything else typed or pasted is undone.
    const Text typed = win32ui::controlText(item(IDC_TXTPORT));
    DWORD start = 0;
    SendMessageW(item(IDC_TXTPORT), EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    std::size_t cursor = start;
    const std::optional<Text> port = core::portInput(typed, cursor);
    if (!port || *port != typed) {
        ++m_filling;
        const std::size_t back = port ? cursor : std::min<std::size_t>(m_portText.size(), start);
        setField(IDC_TXTPORT, port ? *port : m_portText);
        SendMessageW(item(IDC_TXTPORT), EM_SETSEL, back, back);
        --m_filling;
        if (!port)
            return;
    }
    m_portText = *port;
    m_edit->edited();
    refreshApply();
}

void frmSet::chkUseProxy_Click() {
    checkBox_Click();
}

void frmSet::chkUsePass_Click() {
    checkBox_Click();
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
    const bool proxy = checked(IDC_CHKUSEPROXY);
    SetControlsEnabled(proxy, kProxyGroup);
    SetControlsEnabled(proxy && checked(IDC_CHKUSEPASS), kAuthGroup);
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
    switch (Index) {
    case 0:
        renameProfile();
        break;
    case 1:
        deleteProfile();
        break;
    case 3:
        addProfile();
        break;
    default:
        break;
    }
}

void frmSet::showRefusal(const core::SettingsEdit::ListOutcome& outcome) {
    if (const std::optional<Text> message = core::refusalMessage(outcome))
        win32ui::messageBox(m_hwnd, *message, MB_ICONEXCLAMATION);
}

win32ui::LineRule frmSet::nameRule() const {
    return
        [this](TextView text, std::size_t& cursor) { return m_edit->fieldInput(-1, text, cursor); };
}

void frmSet::renameProfile() {
    const int index = m_edit->current();
    if (index < 0)
        return;
    const Text name =
        win32ui::inputBox(m_hwnd, Str4001, Str4003,
                          m_edit->profiles()[static_cast<std::size_t>(index)].name, nameRule());
    if (name.empty())
        return;
    const auto outcome = m_edit->rename(name);
    if (outcome.refusal != core::SettingsEdit::Refusal::None) {
        showRefusal(outcome);
        return;
    }
    HWND list = item(IDC_CBOSETNAME);
    SendMessageW(list, CB_DELETESTRING, index, 0);
    SendMessageW(list, CB_INSERTSTRING, index, textParam(name));
    SendMessageW(list, CB_SETCURSEL, index, 0);
    refreshApply();
}

void frmSet::deleteProfile() {
    const int index = m_edit->current();
    if (index < 0)
        return;
    HWND list = item(IDC_CBOSETNAME);
    if (win32ui::messageBox(m_hwnd, entryText(list, index) + Text(Str3003),
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    m_edit->remove();
    SendMessageW(list, CB_DELETESTRING, index, 0);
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
    ++m_filling;
    CheckDlgButton(m_hwnd, IDC_CHKUSEPROXY, BST_UNCHECKED);
    setField(IDC_TXTSERVER, u"");
    setField(IDC_TXTPORT, u"0");
    CheckDlgButton(m_hwnd, IDC_CHKUSECHACH, BST_UNCHECKED);
    CheckDlgButton(m_hwnd, IDC_CHKUSEPASS, BST_UNCHECKED);
    setField(IDC_TXTUSER, u"");
    setField(IDC_TXTPASS, u"");
    --m_filling;
    enablingRule();
    refreshApply();
}

void frmSet::addProfile() {
    if (!m_edit->canAdd()) {
        showRefusal({core::SettingsEdit::Refusal::TooMany, std::nullopt});
        return;
    }
    const Text name = win32ui::inputBox(m_hwnd, Str4002, Str4004, {}, nameRule());
    if (name.empty())
        return;
    // The new entry becomes the chosen one: the fields go into the one they show first.
    StoreProfileFields(m_edit->current());
    const auto outcome = m_edit->add(name);
    if (outcome.refusal != core::SettingsEdit::Refusal::None) {
        showRefusal(outcome);
        return;
    }
    HWND list = item(IDC_CBOSETNAME);
    SendMessageW(list, CB_ADDSTRING, 0, textParam(name));
    SendMessageW(list, CB_SETCURSEL, m_edit->current(), 0);
    SetControlsEnabled(true, {IDC_CBOSETNAME, IDC_CHKUSEPROXY});
    showProfile(m_edit->current());
    refreshApply();
}

bool frmSet::cmdCange_Click() {
    StoreProfileFields(m_edit->current());
    // Nothing is saved that the file could not hold as it is or that a switch would refuse:
    // the profile that holds it is shown, and the message names it.
    if (const auto unfit = m_edit->unfitField()) {
        const core::ProfileFields& profile =
            m_edit->profiles()[static_cast<std::size_t>(unfit->profile)];
        if (unfit->profile != m_edit->current()) {
            m_edit->select(unfit->profile);
            SendMessageW(item(IDC_CBOSETNAME), CB_SETCURSEL, unfit->profile, 0);
            showProfile(unfit->profile);
        }
        win32ui::messageBox(m_hwnd, core::unfitFieldMessage(*unfit, profile.name), MB_ICONHAND);
        m_edit->edited();
        refreshApply();
        return false;
    }

    if (m_wwwcIniPath.empty() &&
        win32ui::messageBox(m_hwnd, SetWwwcPath, MB_ICONHAND | MB_YESNO) == IDYES)
        cmdRef_Click();

    using Status = core::SettingsEdit::ApplyOutcome::Status;
    auto outcome = m_edit->apply(m_app.store, m_app.settingsPath);
    while (outcome.status == Status::ChangedElsewhere) {
        const int answer = win32ui::messageBox(
            m_hwnd, core::changedElsewhereMessage(core::pathText(m_app.settingsPath)),
            core::changedElsewhereStyle);
        switch (core::changedElsewhereChoice(answer)) {
        case core::ChangedElsewhereChoice::Overwrite:
            m_edit->allowOverwrite();
            outcome = m_edit->apply(m_app.store, m_app.settingsPath);
            continue;
        case core::ChangedElsewhereChoice::Reload:
            reloadProfiles();
            return false;
        case core::ChangedElsewhereChoice::GoBack:
            refreshApply();
            return false;
        }
    }
    refreshApply();
    if (outcome.status != Status::Saved) {
        reportSaveFailure();
        return false;
    }
    if (m_applied) {
        std::vector<Text> names;
        for (const core::ProfileFields& profile : m_edit->profiles())
            names.push_back(profile.name);
        m_applied(names, m_edit->current());
    }
    return true;
}

void frmSet::reloadProfiles() {
    m_edit->reload(m_app.store, m_app.settingsPath);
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
        ++m_filling;
        for (std::size_t k = 0; k < core::proxyKeys.size(); ++k) {
            const std::string_view value = core::proxyKeys[k].defaultValue;
            if (core::proxyKeys[k].kind == core::ValueKind::Flag)
                CheckDlgButton(m_hwnd, fieldControl(k), BST_UNCHECKED);
            else
                setField(fieldControl(k), Text(value.begin(), value.end()));
        }
        --m_filling;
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

void frmSet::reportSaveFailure() {
    win32ui::messageBox(m_hwnd, core::notSavedMessage(core::pathText(m_app.settingsPath)),
                        MB_ICONHAND);
}

void frmSet::cmdRef_Click() {
    core::clsDialog dialog(m_dialogs, win32ui::currentFolder());
    for (;;) {
        dialog.hWnd(win32ui::windowId(m_hwnd));
        dialog.Filter(u"wwwc.ini|wwwc.ini|");
        dialog.FileName(u"wwwc.ini");
        dialog.Title(u"wwwc.ini の選択");
        // Where the file already is.
        if (!m_wwwcIniPath.empty())
            dialog.CurrentDir(core::Path(m_wwwcIniPath).parent_path().u16string());
        dialog.ShowOpen();
        const Text chosen = dialog.FileName();
        // A dialog that could not be shown leaves its padded buffer, NUL included: no path.
        if (!chosen.empty() && chosen.find(u'\0') == Text::npos) {
            m_wwwcIniPath = chosen;
            win32ui::setControlText(item(IDC_TXTWWWC), chosen);
            const std::optional<core::Bytes> bytes = m_app.codePage.encode(chosen);
            if (!bytes || !m_edit->storeWwwcIniPath(m_app.store, m_app.settingsPath, *bytes))
                reportSaveFailure();
            return;
        }
        if (win32ui::messageBox(m_hwnd, SetWwwcPath, MB_ICONINFORMATION | MB_YESNO) != IDYES)
            return;
    }
}

namespace win32ui {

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

} // namespace win32ui
