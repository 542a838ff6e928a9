// The settings window's commands: the profile menu, Apply, OK, Cancel and the wwwc.ini chooser.
#include "core/SettingsMessages.h"
#include "core/StringTable.h"
#include "core/clsDialog.h"
#include "dialogs/DialogBackend.h"
#include "platform/DialogOwner.h"
#include "platform/MessageBox.h"
#include "platform/QtText.h"
#include "platform/posix/ProcessServices.h"
#include "platform/posix/WineFiles.h"
#include "settings/frmSet.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>

using platform::MsgBox;

namespace {

const QString kSetPath = QString::fromStdU16String(std::u16string(core::strings::SetWwwcPath));

void reportSaveFailure(const QString& iniPath) {
    MsgBox(QString::fromStdU16String(core::notSavedMessage(iniPath.toStdU16String())),
           platform::vbCritical);
}

} // namespace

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

bool frmSet::nameTaken(const core::SettingsEdit::ListOutcome& outcome) {
    if (outcome.refusal == core::SettingsEdit::Refusal::None)
        return true;
    if (const std::optional<core::Text> message = core::refusalMessage(outcome))
        MsgBox(QString::fromStdU16String(*message), platform::vbExclamation);
    return false;
}

bool frmSet::valuesFit() {
    const std::optional<core::SettingsEdit::UnfitField> unfit = m_edit->unfitField();
    if (!unfit)
        return true;
    const QString name = cboSetName->itemText(unfit->profile);
    selectEntry(unfit->profile);
    MsgBox(QString::fromStdU16String(core::unfitFieldMessage(*unfit, name.toStdU16String())),
           platform::vbCritical);
    return false;
}

void frmSet::renameProfile() {
    const int index = cboSetName->currentIndex();
    if (index < 0)
        return;
    const QString name =
        platform::InputBox(platform::qtText(core::strings::Str4001),
                           platform::qtText(core::strings::Str4003), cboSetName->itemText(index));
    if (!nameTaken(m_edit->rename(name.toStdU16String())))
        return;
    cboSetName->setItemText(index, name);
    syncApply();
}

void frmSet::deleteProfile() {
    const int index = cboSetName->currentIndex();
    if (index < 0 || index >= m_edit->size())
        return;
    if (MsgBox(cboSetName->itemText(index) + platform::qtText(core::strings::Str3003),
               platform::vbYesNo | platform::vbQuestion | platform::vbDefaultButton2) !=
        platform::vbYes)
        return;
    // The fields show the profile being deleted; nothing of them is kept.
    m_edit->remove();
    {
        const QSignalBlocker blocker(cboSetName);
        cboSetName->removeItem(index);
    }
    if (m_edit->size() > 0) {
        selectEntry(m_edit->current());
        syncApply();
        return;
    }
    SetControlsEnabled(false, {cboSetName, chkUseProxy, lbl_1[1], lbl_1[2], txtServer, txtPort,
                               chkUseChach, chkUsePass, lbl_1[3], lbl_1[4], txtUser, txtPass,
                               mnuProfileItem[0], mnuProfileItem[1]});
    chkUseProxy->setChecked(false);
    txtServer->clear();
    // The window looks as it does when opened without profiles.
    txtPort->setText(QStringLiteral("0"));
    chkUseChach->setChecked(false);
    chkUsePass->setChecked(false);
    txtUser->clear();
    txtPass->clear();
    syncApply();
}

void frmSet::addProfile() {
    if (!m_edit->canAdd()) {
        nameTaken({core::SettingsEdit::Refusal::TooMany, std::nullopt});
        return;
    }
    const QString name = platform::InputBox(platform::qtText(core::strings::Str4002),
                                            platform::qtText(core::strings::Str4004));
    if (name.isEmpty())
        return;
    // The new entry becomes the chosen one: the fields go into the one they show first.
    StoreProfileFields();
    if (!nameTaken(m_edit->add(name.toStdU16String())))
        return;
    {
        const QSignalBlocker blocker(cboSetName);
        cboSetName->addItem(name);
    }
    selectEntry(m_edit->current());
    SetControlsEnabled(true, {cboSetName, chkUseProxy, mnuProfileItem[0], mnuProfileItem[1]});
    syncApply();
}

bool frmSet::cmdCange_Click() {
    StoreProfileFields();
    // Nothing is saved that the file could not hold as it is or that a switch would refuse.
    if (!valuesFit()) {
        m_edit->edited();
        syncApply();
        return false;
    }

    if (m_settings.wwwcIniPath.isEmpty() &&
        MsgBox(kSetPath, platform::vbCritical | platform::vbYesNo) == platform::vbYes)
        cmdRef_Click();

    using Status = core::SettingsEdit::ApplyOutcome::Status;
    core::SettingsEdit::ApplyOutcome outcome =
        m_edit->apply(posix::processIniStore(), settingsPath());
    while (outcome.status == Status::ChangedElsewhere) {
        const int answer = MsgBox(QString::fromStdU16String(core::changedElsewhereMessage(
                                      m_settings.iniPath.toStdU16String())),
                                  core::changedElsewhereStyle);
        switch (core::changedElsewhereChoice(answer)) {
        case core::ChangedElsewhereChoice::Overwrite:
            m_edit->allowOverwrite();
            outcome = m_edit->apply(posix::processIniStore(), settingsPath());
            continue;
        case core::ChangedElsewhereChoice::Reload:
            reloadProfiles();
            return false;
        case core::ChangedElsewhereChoice::GoBack:
            syncApply();
            return false;
        }
    }
    syncApply();
    if (outcome.status != Status::Saved) {
        reportSaveFailure(m_settings.iniPath);
        return false;
    }
    QStringList names;
    names.reserve(cboSetName->count());
    for (int i = 0; i < cboSetName->count(); ++i)
        names.append(cboSetName->itemText(i));
    m_settings.names = names;
    emit profilesApplied(names, names.isEmpty() ? -1 : cboSetName->currentIndex());
    return true;
}

void frmSet::reloadProfiles() {
    m_edit->reload(posix::processIniStore(), settingsPath());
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
    // A failed save keeps the window open, so that the edits can still be saved or dropped.
    if (cmdCange_Click())
        accept();
}

void frmSet::cmdCancel_Click() {
    reject();
}

void frmSet::cmdRef_Click() {
    core::clsDialog dialog(platform::installedDialogBackend(),
                           platform::coreText(QDir::toNativeSeparators(QDir::currentPath())));
    for (;;) {
        dialog.hWnd(platform::windowHandle(this));
        dialog.Filter(u"wwwc.ini|wwwc.ini|");
        dialog.FileName(u"wwwc.ini");
        dialog.Title(u"wwwc.ini の選択");
        // Where the file already is, else where Wine keeps a Windows program's files.
        dialog.CurrentDir(platform::coreText(platform::qtPath(
            posix::chooserStartFolder(platform::corePath(m_settings.wwwcIniPath)))));
        dialog.ShowOpen();
        QString chosen = platform::qtText(dialog.FileName());
        // A dialog that could not be shown leaves its padded buffer, NUL included: no path.
        if (!chosen.isEmpty() && !chosen.contains(QChar(0))) {
            // The pre-filled "wwwc.ini" names WWWC.INI as well, as it would for WWWC.
            if (const auto existing =
                    posix::findStoredFile(platform::coreText(chosen), posix::ownCodePage()))
                chosen = platform::qtPath(*existing);
            txtWWWC->setText(chosen);
            m_settings.wwwcIniPath = chosen;
            const std::optional<core::Bytes> path =
                posix::ownCodePage().encode(chosen.toStdU16String());
            if (!path || !m_edit->storeWwwcIniPath(posix::processIniStore(), settingsPath(), *path))
                reportSaveFailure(m_settings.iniPath);
            return;
        }
        if (MsgBox(kSetPath, platform::vbInformation | platform::vbYesNo) != platform::vbYes)
            return;
    }
}
