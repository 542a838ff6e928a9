#pragma once

#include "core/SettingsCommands.h"
#include "core/SettingsEdit.h"
#include "ui/qt/AppSettings.h"

#include <QDialog>
#include <QStringList>
#include <QVector>
#include <array>
#include <initializer_list>
#include <optional>
#include <variant>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace ui::qt {

// One profile's seven proxy values as numbers and texts, as the working copy shows them; the name
// lives in the profile lists.
struct ProfileRecord {
    qint16 UseProxy = 0;
    QString Server;
    qint32 Port = 0;
    qint16 NoCache = 0;
    qint16 UsePass = 0;
    QString User;
    QString Pass;

    bool operator==(const ProfileRecord&) const = default;
};

// The settings window: the path of wwwc.ini, the profiles' proxy values and the profile list
// commands. What it decides lives in core::SettingsEdit, over a working copy of the profiles, and
// core::SettingsCommands, which asks the user through this window; only Apply touches the
// settings file and the program's list, and a successful Apply tells the owner through
// profilesApplied.
class frmSet : public QDialog, private core::SettingsWindow {
    Q_OBJECT
public:
    // Builds the controls and runs the load step over the profile list of settings (as the main
    // window shows it), with entry `current` chosen (-1 for none). The window keeps settings up
    // to date: the path "..." stores, the list that Apply saves.
    frmSet(AppSettings& settings, int current, QWidget* owner);
    ~frmSet() override;

    // The most profiles the table serves (indices 0 to 32767).
    static constexpr qint32 MaxProfiles = core::maxProfiles;

    // Controls, in tab order; public so that tests can drive them as a user would.
    QLabel* lblPath = nullptr;
    QLineEdit* txtWWWC = nullptr;
    QPushButton* cmdRef = nullptr;
    std::array<QLabel*, 5> lbl_1{};
    QComboBox* cboSetName = nullptr;
    QPushButton* cmdMenu = nullptr;
    std::array<QWidget*, 2> lin3D{};
    QCheckBox* chkUseProxy = nullptr;
    QLineEdit* txtServer = nullptr;
    QLineEdit* txtPort = nullptr;
    QCheckBox* chkUseChach = nullptr;
    QCheckBox* chkUsePass = nullptr;
    QLineEdit* txtUser = nullptr;
    QLineEdit* txtPass = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdCange = nullptr;
    QMenu* mnuProfile = nullptr;
    std::array<QAction*, 5> mnuProfileItem{};

    // The working copy, one record per entry of cboSetName.
    QVector<ProfileRecord> editProfiles() const;

    // Commands of the profile list.
    void cmdMenu_Click();
    void mnuProfileItem_Click(qint16 Index);

    // Apply; returns whether the profiles reached the settings file.
    bool cmdCange_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdRef_Click();

signals:
    // The settings file holds a new profile list (Apply reached it, or the list was read again
    // from it): names is that list and current its chosen entry, -1 when the list is empty.
    void profilesApplied(const QStringList& names, int current);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Control = std::variant<QWidget*, QAction*>;

    void buildControls();
    void Form_Load(const QStringList& names, int current);
    core::Path settingsPath() const;
    // The list, the chosen entry and its fields as the working copy holds them.
    void showWorkingCopy();
    // Apply found the file changed by another copy: the working copy is read from it again.
    void reloadProfiles();

    void cboSetName_Click();
    void cboSetName_GotFocus();
    void cboSetName_IndexChanged(int index);
    void selectEntry(int index);
    void showProfile(int index);
    // The field controls go into the entry they show.
    void StoreProfileFields();

    // A user's edit: Apply becomes possible. Controls set by the program to show a profile
    // are no edit.
    void markEdited();
    // cmdCange as the working copy has it.
    void syncApply();

    void txtField_Change();
    void chkUseChach_Click();
    // Either box of the enabling rule (the proxy box, the authentication box) was set.
    void chkUseProxy_Click();
    void SetControlsEnabled(bool enabled, const std::vector<Control>& controls);

    // The controls of core::proxyKeys' rows (their captions too), in its order.
    std::vector<Control> fieldControls() const;
    // The boxes of the rows, set to values in the order of core::proxyKeys.
    void showFields(const std::array<core::Text, core::proxyKeys.size()>& values);
    static std::array<core::Text, core::proxyKeys.size()> defaultFields();
    // The proxy fields enabled as their check boxes say.
    void enablingRule();

    // What a list command changed, shown in the list and the fields.
    void showListChange(const core::SettingsCommands::ListChange& change);

    // core::SettingsWindow: the boxes, the chooser and what is shown while a command runs.
    core::Text inputBox(core::TextView prompt, core::TextView title, core::TextView text) override;
    int messageBox(core::TextView text, int style) override;
    core::Text chooseWwwcIni(core::TextView path) override;
    core::Text foundWwwcIni(core::Text chosen) override;
    std::optional<core::Path> findWwwcIni(core::TextView stored) override;
    void storeFields() override;
    void showEntry(int index) override;
    void showWwwcIniPath(core::TextView path) override;
    void showApply() override;

    AppSettings& m_settings;
    std::optional<core::SettingsEdit> m_edit;
    std::optional<core::SettingsCommands> m_commands;
    // While a profile is shown, the controls' signals are no edit.
    bool m_showing = false;
};

} // namespace ui::qt
