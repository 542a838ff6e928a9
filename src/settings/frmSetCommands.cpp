// The settings window's commands: the profile menu, Apply, OK, Cancel and the wwwc.ini chooser.
#include "dialogs/clsDialog.h"
#include "ini/AnsiCodePage.h"
#include "platform/DialogOwner.h"
#include "platform/MessageBox.h"
#include "platform/WineFiles.h"
#include "resources/StringTable.h"
#include "settings/LineFieldValidator.h"
#include "settings/frmSet.h"
#include "storage/IniLayout.h"
#include "storage/modProfile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>

using platform::MsgBox;

namespace {

const QString kSetPath = QStringLiteral("wwwc.ini ファイルのパスを設定してください。");
const QString kSaveFailed = QStringLiteral("設定を保存できませんでした。");
const QString kBadName = QStringLiteral("設定名に改行などの制御文字は使えません。");
const QString kTooMany = QStringLiteral("これ以上設定を追加できません。") + res::CrLf +
                         QStringLiteral("設定は %1 個までです。").arg(frmSet::MaxProfiles);

void reportSaveFailure() {
    const QString path = modGlobal::OwnIni ? modGlobal::OwnIni->FileName() : QString();
    MsgBox(kSaveFailed + res::CrLf + path, platform::vbCritical);
}

} // namespace

void frmSet::cmdMenu_Click() {
    if (cboSetName->currentIndex() != -1)
        StoreProfileFields(cboSetName->currentIndex());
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

// The settings file keeps one name per line: a line break would split it. A name is stored in
// trelvy.ini's code page only, and must come back whole from a read.
bool frmSet::acceptableName(const QString& name) {
    for (const QChar c : name) {
        if (c == u'\r' || c == u'\n' || c == QChar(0)) {
            MsgBox(kBadName, platform::vbExclamation);
            return false;
        }
    }
    if (const auto problem =
            LineFieldValidator::problem(name, {platform::ansiCodeset()}, res::Str6009)) {
        MsgBox(*problem, platform::vbExclamation);
        return false;
    }
    return true;
}

bool frmSet::valuesFit() {
    const QByteArrayList codesets = proxyCodesets();
    for (int i = 0; i < EditProfiles.size() && i < cboSetName->count(); ++i) {
        const QString name = cboSetName->itemText(i);
        std::optional<QString> problem =
            LineFieldValidator::problem(name, {platform::ansiCodeset()}, res::Str6009);
        const ProfileRecord& record = EditProfiles[i];
        // In the order of iniLayout::proxyKeys, whose names the message uses.
        const std::pair<const QString*, int> fields[] = {
            {&record.Server, 1}, {&record.User, 5}, {&record.Pass, 6}};
        for (const auto& [value, key] : fields) {
            if (!problem)
                problem = LineFieldValidator::problem(
                    *value, codesets, res::Str6008.arg(name, res::ProxyFieldNames[key]));
        }
        if (problem) {
            selectEntry(i);
            MsgBox(*problem, platform::vbCritical);
            return false;
        }
    }
    return true;
}

void frmSet::renameProfile() {
    const int index = cboSetName->currentIndex();
    if (index < 0)
        return;
    const QString name =
        platform::InputBox(res::Str4001, res::Str4003, cboSetName->itemText(index));
    if (name.isEmpty() || !acceptableName(name))
        return;
    cboSetName->setItemText(index, name);
    cmdCange->setEnabled(true);
}

void frmSet::deleteProfile() {
    const int index = cboSetName->currentIndex();
    if (index < 0 || index >= EditProfiles.size())
        return;
    if (MsgBox(cboSetName->itemText(index) + res::Str3003,
               platform::vbYesNo | platform::vbQuestion | platform::vbDefaultButton2) !=
        platform::vbYes)
        return;
    // The fields show the profile being deleted; nothing of them is kept.
    m_shownIndex = -1;
    EditProfiles.remove(index);
    {
        const QSignalBlocker blocker(cboSetName);
        cboSetName->removeItem(index);
    }
    if (!EditProfiles.isEmpty()) {
        selectEntry(0);
        cmdCange->setEnabled(true);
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
    cmdCange->setEnabled(true);
}

void frmSet::addProfile() {
    if (EditProfiles.size() >= MaxProfiles) {
        MsgBox(kTooMany, platform::vbExclamation);
        return;
    }
    const QString name = platform::InputBox(res::Str4002, res::Str4004);
    if (name.isEmpty() || !acceptableName(name))
        return;
    EditProfiles.append(ProfileRecord{});
    {
        const QSignalBlocker blocker(cboSetName);
        cboSetName->addItem(name);
    }
    selectEntry(cboSetName->count() - 1);
    SetControlsEnabled(true,
                       {cboSetName, chkUseProxy, mnuProfileItem[0], mnuProfileItem[1], cmdCange});
}

bool frmSet::cmdCange_Click() {
    // The program-wide table changes before the save, which writes it; a save that fails puts
    // it back, so that the program goes on as its settings file still is.
    if (!EditProfiles.isEmpty())
        StoreProfileFields(cboSetName->currentIndex());
    // Nothing is saved that the file could not hold as it is or that a switch would refuse.
    if (!valuesFit()) {
        cmdCange->setEnabled(true);
        return false;
    }
    const QVector<ProfileRecord> profilesBefore = modGlobal::Profiles;
    const qint32 profileMaxBefore = modGlobal::ProfileMax;
    modGlobal::ProfileMax = static_cast<qint32>(EditProfiles.size()) - 1;
    if (EditProfiles.isEmpty()) {
        modGlobal::Profiles.clear();
    } else {
        modGlobal::Profiles = EditProfiles;
    }

    if (modGlobal::WwwcIniPath.isEmpty() &&
        MsgBox(kSetPath, platform::vbCritical | platform::vbYesNo) == platform::vbYes)
        cmdRef_Click();

    const bool saved =
        modGlobal::OwnIni &&
        modProfile::SaveProfiles([this](qint32 i) { return cboSetName->itemText(i); }, m_fileMax);
    if (!saved) {
        modGlobal::Profiles = profilesBefore;
        modGlobal::ProfileMax = profileMaxBefore;
        reportSaveFailure();
        cmdCange->setEnabled(true);
        return false;
    }
    // The save removed whatever lay above the new highest index.
    m_fileMax = modGlobal::ProfileMax;
    cmdCange->setEnabled(false);
    QStringList names;
    names.reserve(cboSetName->count());
    for (int i = 0; i < cboSetName->count(); ++i)
        names.append(cboSetName->itemText(i));
    emit profilesApplied(names, names.isEmpty() ? -1 : cboSetName->currentIndex());
    return true;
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
    clsDialog dialog;
    for (;;) {
        dialog.hWnd(platform::windowHandle(this));
        dialog.Filter(QStringLiteral("wwwc.ini|wwwc.ini|"));
        dialog.FileName(QStringLiteral("wwwc.ini"));
        dialog.Title(QStringLiteral("wwwc.ini の選択"));
        // Where the file already is, else where Wine keeps a Windows program's files.
        dialog.CurrentDir(platform::chooserStartFolder(modGlobal::WwwcIniPath));
        dialog.ShowOpen();
        QString chosen = dialog.FileName();
        // A dialog that could not be shown leaves its padded buffer, NUL included: no path.
        if (!chosen.isEmpty() && !chosen.contains(QChar(0))) {
            // The pre-filled "wwwc.ini" names WWWC.INI as well, as it would for WWWC.
            if (const QString existing = platform::findFileIgnoringCase(chosen);
                !existing.isEmpty())
                chosen = existing;
            txtWWWC->setText(chosen);
            modGlobal::WwwcIniPath = chosen;
            if (modGlobal::OwnIni) {
                modGlobal::OwnIni->WriteData(iniLayout::profile, iniLayout::wwwcIni, chosen);
                if (!modGlobal::OwnIni->LastWriteOk())
                    reportSaveFailure();
            }
            return;
        }
        if (MsgBox(kSetPath, platform::vbInformation | platform::vbYesNo) != platform::vbYes)
            return;
    }
}
