// The settings window's commands: the profile menu, Apply, OK, Cancel and the wwwc.ini chooser.
// What they decide and ask is core::SettingsCommands; here they are shown.
#include "core/clsDialog.h"
#include "platform/posix/ProcessServices.h"
#include "platform/posix/WineFiles.h"
#include "ui/qt/DialogOwner.h"
#include "ui/qt/InstalledDialogs.h"
#include "ui/qt/QtMessageBox.h"
#include "ui/qt/QtText.h"
#include "ui/qt/frmSet.h"

#include <QDir>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>

namespace ui::qt {

void frmSet::cmdMenu_Click() {
    StoreProfileFields();
    const QPoint corner(cmdMenu->x() + cmdMenu->width(), cmdMenu->y());
    // The chosen item's command runs once the menu has closed.
    QAction* chosen = mnuProfile->exec(mapToGlobal(corner));
    for (qint16 i = 0; i < static_cast<qint16>(mnuProfileItem.size()); ++i) {
        if (chosen && chosen == mnuProfileItem[i] && chosen->isEnabled())
            mnuProfileItem_Click(i);
    }
}

void frmSet::mnuProfileItem_Click(qint16 Index) {
    showListChange(m_commands->profileMenuItem(Index));
}

void frmSet::showListChange(const core::SettingsCommands::ListChange& change) {
    using Kind = core::SettingsCommands::ListChange::Kind;
    switch (change.kind) {
    case Kind::None:
        return;
    case Kind::Renamed:
        cboSetName->setItemText(
            change.index,
            ui::qt::qtText(m_edit->profiles()[static_cast<std::size_t>(change.index)].name));
        syncApply();
        return;
    case Kind::Removed:
        break;
    case Kind::Added: {
        const QSignalBlocker blocker(cboSetName);
        cboSetName->addItem(
            ui::qt::qtText(m_edit->profiles()[static_cast<std::size_t>(change.index)].name));
    }
        selectEntry(m_edit->current());
        SetControlsEnabled(true, {cboSetName, chkUseProxy, mnuProfileItem[0], mnuProfileItem[1]});
        syncApply();
        return;
    }
    // The fields show the profile deleted; nothing of them is kept.
    {
        const QSignalBlocker blocker(cboSetName);
        cboSetName->removeItem(change.index);
    }
    if (m_edit->size() > 0) {
        selectEntry(m_edit->current());
        syncApply();
        return;
    }
    SetControlsEnabled(false, {cboSetName, mnuProfileItem[0], mnuProfileItem[1]});
    SetControlsEnabled(false, fieldControls());
    // The window looks as it does when opened without profiles.
    showFields(defaultFields());
    syncApply();
}

bool frmSet::cmdCange_Click() {
    const core::SettingsCommands::Applied applied = m_commands->apply();
    if (applied == core::SettingsCommands::Applied::Reloaded)
        reloadProfiles();
    if (!core::SettingsCommands::okCloses(applied))
        return false;
    QStringList names;
    names.reserve(cboSetName->count());
    for (int i = 0; i < cboSetName->count(); ++i)
        names.append(cboSetName->itemText(i));
    m_settings.names = names;
    emit profilesApplied(names, names.isEmpty() ? -1 : cboSetName->currentIndex());
    return true;
}

void frmSet::reloadProfiles() {
    showWorkingCopy();
    // The main window lists what the file lists now, as after an Apply.
    QStringList names;
    names.reserve(cboSetName->count());
    for (int i = 0; i < cboSetName->count(); ++i)
        names.append(cboSetName->itemText(i));
    m_settings.names = names;
    emit profilesApplied(names, m_edit->current());
}

void frmSet::cmdOK_Click() {
    if (cmdCange_Click())
        accept();
}

void frmSet::cmdCancel_Click() {
    reject();
}

void frmSet::cmdRef_Click() {
    m_commands->choose();
}

core::Text frmSet::inputBox(core::TextView prompt, core::TextView title, core::TextView text) {
    return ui::qt::InputBox(ui::qt::qtText(prompt), ui::qt::qtText(title), ui::qt::qtText(text))
        .toStdU16String();
}

int frmSet::messageBox(core::TextView text, int style) {
    return ui::qt::MsgBox(ui::qt::qtText(text), style);
}

core::Text frmSet::chooseWwwcIni(core::TextView path) {
    core::clsDialog dialog(ui::qt::installedDialogBackend(),
                           ui::qt::coreText(QDir::toNativeSeparators(QDir::currentPath())));
    dialog.hWnd(ui::qt::windowHandle(this));
    dialog.Filter(u"wwwc.ini|wwwc.ini|");
    dialog.FileName(u"wwwc.ini");
    dialog.Title(u"wwwc.ini の選択");
    // Where the file already is, else where Wine keeps a Windows program's files.
    dialog.CurrentDir(ui::qt::coreText(ui::qt::qtPath(
        platform::posix::chooserStartFolder(ui::qt::corePath(ui::qt::qtText(path))))));
    dialog.ShowOpen();
    return core::Text(dialog.FileName());
}

core::Text frmSet::foundWwwcIni(core::Text chosen) {
    // The pre-filled "wwwc.ini" names WWWC.INI as well, as it would for WWWC.
    if (const auto existing =
            platform::posix::findStoredFile(chosen, platform::posix::ownCodePage()))
        return ui::qt::coreText(ui::qt::qtPath(*existing));
    return chosen;
}

std::optional<core::Path> frmSet::findWwwcIni(core::TextView stored) {
    return platform::posix::findStoredFile(stored, platform::posix::ownCodePage());
}

void frmSet::storeFields() {
    StoreProfileFields();
}

void frmSet::showEntry(int index) {
    selectEntry(index);
}

void frmSet::showWwwcIniPath(core::TextView path) {
    txtWWWC->setText(ui::qt::qtText(path));
    m_settings.wwwcIniPath = ui::qt::qtText(path);
}

void frmSet::showApply() {
    syncApply();
}

} // namespace ui::qt
