#pragma once

#include "core/Tray.h"
#include "ui/qt/AppSettings.h"

#include <QAction>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace ui::qt {

class frmSet;

// The notification-area icon over the core's model: it draws the state and menu that
// core::Tray describes, follows the files on a timer, and hands the menu's choices back.
class QtTray : public QObject {
    Q_OBJECT
public:
    // autostartPath: the desktop's autostart entry that ログイン時に起動 writes and removes.
    QtTray(core::TrayServices services, bool silent, core::Path autostartPath);
    ~QtTray() override;

    // Puts the icon in the notification area and starts following the files.
    void show();

    // Looks at the files; when what the icon shows changed, the icon, tooltip and menu follow.
    void refresh();

    // The menu's commands, as its items run them. A choice made while another is still under
    // way (its boxes open) does nothing and tells nothing.
    core::TrayNotice chooseProfile(int index, const QString& name);
    void openSettings();
    void toggleStartAtLogin();

    QSystemTrayIcon& icon() { return *m_icon; }
    // The menu as the icon shows it next (rebuilt from the state first).
    QMenu& menu();
    const core::TrayState& state() const { return m_tray.state(); }
    // The settings window while it is open.
    frmSet* settingsWindow() const;

signals:
    // 終了(X) was chosen.
    void quitRequested();
    // The short notification after a choice went up with this text.
    void notified(const QString& text);

private:
    void showState();
    void rebuildMenu();

    core::TrayServices m_services;
    core::Tray m_tray;
    core::Path m_autostartPath;
    QIcon m_proxyIcon;
    QIcon m_directIcon;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    QTimer m_timer;
    // The menu waits for its next showing while it is open.
    bool m_menuStale = true;
    // The names the menu was built for, and its check items: the same list only has its checks
    // set again, as a long one costs much to build.
    std::optional<std::vector<core::Text>> m_builtNames;
    std::vector<QAction*> m_profileActions;
    QAction* m_startAtLoginAction = nullptr;
    bool m_choosing = false;
    std::optional<AppSettings> m_settings;
    QPointer<frmSet> m_settingsWindow;
};

// The whole run of trelvy --tray with the toolkit started: one copy per user, the icon until
// 終了(X). The exit status: 0, or 2 (with core::noTrayMessage on standard error) where there is
// no notification area.
int runTray(const QString& appPath, bool silent);

} // namespace ui::qt
