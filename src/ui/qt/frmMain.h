#pragma once

#include "ui/qt/AppSettings.h"

#include <QStringList>
#include <QWidget>
#include <array>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace ui::qt {

// The main window: the profile list, Change, Settings and the version text.
class frmMain : public QWidget {
    Q_OBJECT
public:
    // appPath: the folder of the running executable, where a portable trelvy.ini may lie
    // (empty: the configuration folder's).
    explicit frmMain(QString appPath = {}, QWidget* parent = nullptr);
    ~frmMain() override;

    // Loading runs the load step once; unloading runs the close step once and hides the window.
    void Load();
    void Unload();
    bool isLoaded() const { return m_loaded; }
    // What the load step read, kept up to date by the settings window; nothing before the load
    // step and after the close step.
    const AppSettings* settings() const { return m_settings ? &*m_settings : nullptr; }

    // Performs exactly what the Change button does.
    void PushButton();
    // Whether a switch reached wwwc.ini (the exit status of a command-line run).
    bool switchSucceeded() const { return m_switchSucceeded; }
    // /s on the command line: a running WWWC is closed without asking.
    void setSilent(bool silent) { m_silent = silent; }

    QLabel* lbl_1 = nullptr;
    QComboBox* cboSetName = nullptr;
    QPushButton* cmdChange = nullptr;
    QPushButton* cmdSet = nullptr;
    std::array<QLabel*, 2> lblVersion{};

public slots:
    // Shows the profile list that the settings window applied, with entry `current` chosen;
    // Change and the list are usable only when it holds a profile.
    void showAppliedProfiles(const QStringList& names, int current);

signals:
    // The window was unloaded: the program ends.
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
    void Form_QueryUnload();
    void cmdChange_Click();
    void cmdSet_Click();
    void moveToStoredPosition();

    QString m_appPath;
    std::optional<AppSettings> m_settings;
    bool m_loaded = false;
    bool m_placed = false; // shown, or moved to a stored position: its position means something
    bool m_switchSucceeded = false;
    bool m_silent = false;
};

} // namespace ui::qt
