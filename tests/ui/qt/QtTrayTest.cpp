#include "ui/qt/QtTray.h"
#include "core/Clock.h"
#include "core/StringTable.h"
#include "core/Tray.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/ProcessServices.h"
#include "platform/posix/WineFiles.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"
#include "ui/qt/QtText.h"

#include "core/support/NoPeerWindows.h"
#include "core/support/OneWwwc.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace ui::qt {

namespace {

const QByteArray kProfiles = "[PROFILE]\r\nPROFILE.COUNT=1\r\nPROFILE.0=Office\r\n"
                             "PROFILE.1=Home & Away\r\nWWWC.INI=@WWWC@\r\n"
                             "[PROFILE.0]\r\nProxy=1\r\npServer=proxy.office\r\npPort=8080\r\n"
                             "pNoCache=1\r\npUsePass=0\r\npUser=\r\npPass=\r\n"
                             "[PROFILE.1]\r\nProxy=0\r\npServer=\r\npPort=0\r\npNoCache=0\r\n"
                             "pUsePass=0\r\npUser=\r\npPass=\r\n";

const QByteArray kWwwcHome = "; WWWC\r\n[Main]\r\nInterval=30\r\n[PROXY]\r\nProxy=0\r\n"
                             "pServer=\r\npPort=0\r\npNoCache=0\r\npUsePass=0\r\npUser=\r\n"
                             "pPass=\r\n[Other]\r\nx=1\r\n";

// One menu item as a person sees it: its caption (empty for a separator), whether it is ticked
// and whether it can be chosen.
struct Item {
    QString text;
    bool checked = false;
    bool enabled = true;
    bool operator==(const Item&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Item& item) {
    return out << '"' << item.text.toStdString() << '"' << (item.checked ? " checked" : "")
               << (item.enabled ? "" : " greyed");
}

std::vector<Item> itemsOf(QMenu& menu) {
    std::vector<Item> items;
    for (const QAction* action : menu.actions())
        items.push_back({action->isSeparator() ? QString() : action->text(), action->isChecked(),
                         action->isEnabled()});
    return items;
}

unsigned modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

QImage lookOf(QtTray& tray) {
    return tray.icon().icon().pixmap(32).toImage();
}

QAction* actionNamed(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

class QtTrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("XDG_CONFIG_HOME", dir.path(QStringLiteral("config")).toLocal8Bit());
        wwwcIni = dir.write(QStringLiteral("wwwc/wwwc.ini"), kWwwcHome);
    }
    void TearDown() override {
        tray.reset();
        qunsetenv("XDG_CONFIG_HOME");
    }

    QString settingsPath() const { return dir.path(QStringLiteral("trelvy/trelvy.ini")); }
    QString autostartPath() const {
        return dir.path(QStringLiteral("config/autostart/trelvy.desktop"));
    }
    void writeSettings(const QByteArray& text) {
        dir.write(QStringLiteral("trelvy/trelvy.ini"),
                  QByteArray(text).replace("@WWWC@", wwwcIni.toLocal8Bit()));
    }

    QtTray& start(bool silent = true, core::PeerWindows* windows = nullptr,
                  core::ShowMessage boxes = {}) {
        if (!boxes)
            boxes = [](core::TextView text, int style) { return MsgBox(qtText(text), style); };
        tray = std::make_unique<QtTray>(
            core::TrayServices{
                platform::posix::processIniStore(),
                files,
                corePath(settingsPath()),
                platform::posix::ownCodePage(),
                platform::posix::wwwcCodePage(),
                windows ? *windows : peers,
                clock,
                [](core::TextView stored) {
                    return platform::posix::findStoredFile(stored, platform::posix::ownCodePage());
                },
                boxes,
            },
            silent, corePath(autostartPath()));
        return *tray;
    }

    // A file replaced as an editor or another program saves it: a new file renamed over it.
    void replaceByRename(const QString& path, const QByteArray& bytes) {
        const QString fresh = path + QStringLiteral(".new");
        QFile file(fresh);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        ASSERT_EQ(
            std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()),
            0);
    }

    TempDir dir;
    QString wwwcIni;
    ScriptedMessages messages;
    platform::posix::PosixFileSystem files;
    core::SteadyClock clock;
    NoPeerWindows peers;
    std::unique_ptr<QtTray> tray;
};

const QString kSettings = qtText(core::strings::TraySettings);
const QString kStartAtLogin = qtText(core::strings::TrayStartAtLogin);
const QString kQuit = qtText(core::strings::TrayQuit);

TEST_F(QtTrayTest, TheMenuListsTheProfilesWithTheActiveOneChecked) {
    const struct {
        const char* what;
        QByteArray settings;
        std::vector<Item> profiles;
        bool proxy;
        QString tooltipLine;
    } cases[] = {
        {"wwwc.ini holds the second profile",
         kProfiles,
         {{QStringLiteral("Office")}, {QStringLiteral("Home && Away"), true}},
         false,
         QStringLiteral("使用中の設定: Home & Away")},
        {"no profile matches",
         QByteArray(kProfiles)
             .replace("PROFILE.1=Home & Away", "PROFILE.1=Lab")
             .replace("[PROFILE.1]\r\nProxy=0", "[PROFILE.1]\r\nProxy=1"),
         {{QStringLiteral("Office")}, {QStringLiteral("Lab")}},
         false,
         qtText(core::strings::TrayNoMatch)},
        {"no profiles at all",
         "[PROFILE]\r\nWWWC.INI=@WWWC@\r\n",
         {{qtText(core::strings::TrayNoProfiles), false, false}},
         false,
         qtText(core::strings::TrayNoMatch)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeSettings(c.settings);
        QtTray& icon = start();
        std::vector<Item> expected = c.profiles;
        for (const Item& rest : {Item{}, Item{kSettings}, Item{kStartAtLogin}, Item{}, Item{kQuit}})
            expected.push_back(rest);
        EXPECT_EQ(itemsOf(icon.menu()), expected);
        EXPECT_EQ(icon.state().proxy, c.proxy);
        EXPECT_EQ(icon.icon().toolTip(),
                  qtText(core::strings::Str4005) + QLatin1Char('\n') + c.tooltipLine);
    }
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(QtTrayTest, AChoiceSwitchesAndTellsSoAndAnOutsideReplaceMovesTheCheck) {
    writeSettings(kProfiles);
    QtTray& icon = start();
    const QImage directLook = lookOf(icon);
    ASSERT_FALSE(directLook.isNull());
    QSignalSpy notices(&icon, &QtTray::notified);

    QAction* office = actionNamed(icon.menu(), QStringLiteral("Office"));
    ASSERT_NE(office, nullptr);
    office->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(notices.size(), 1) << "the choice runs once the menu has closed";
    EXPECT_EQ(notices[0][0].toString(), QStringLiteral("「Office」に切り替えました。"));
    EXPECT_TRUE(dir.read(QStringLiteral("wwwc/wwwc.ini"))
                    .contains("[PROXY]\r\nProxy=1\r\npServer=proxy.office\r\npPort=8080\r\n"));
    EXPECT_EQ(itemsOf(icon.menu())[0], (Item{QStringLiteral("Office"), true}));
    EXPECT_EQ(itemsOf(icon.menu())[1], (Item{QStringLiteral("Home && Away"), false}));
    EXPECT_TRUE(icon.state().proxy);
    EXPECT_NE(lookOf(icon), directLook) << "the proxy look";
    EXPECT_EQ(lookOf(icon), QIcon(QStringLiteral(":/trelvy/trelvy.png")).pixmap(32).toImage())
        << "the program's own icon";

    // Another program puts the direct settings back by a rename: a new file under the old name.
    replaceByRename(wwwcIni, kWwwcHome);
    icon.refresh();
    EXPECT_EQ(itemsOf(icon.menu())[0], (Item{QStringLiteral("Office"), false}));
    EXPECT_EQ(itemsOf(icon.menu())[1], (Item{QStringLiteral("Home && Away"), true}));
    EXPECT_EQ(lookOf(icon), directLook);

    // A profile gone meanwhile from trelvy.ini (replaced the same way) is not switched to.
    QAction* home = actionNamed(icon.menu(), QStringLiteral("Home && Away"));
    ASSERT_NE(home, nullptr);
    replaceByRename(settingsPath(), QByteArray(kProfiles)
                                        .replace("@WWWC@", wwwcIni.toLocal8Bit())
                                        .replace("PROFILE.1=Home & Away", "PROFILE.1=Lab"));
    home->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices[1][0].toString(), QStringLiteral("設定「Home & Away」はもうありません。"));
    EXPECT_EQ(itemsOf(icon.menu())[1], (Item{QStringLiteral("Lab"), true})) << "the same settings";
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(QtTrayTest, WwwcIsAskedAboutClosedAndStartedAgainAndOneChoiceRunsAtATime) {
    writeSettings(kProfiles);
    OneWwwc wwwc;
    std::vector<QString> asked;
    QString nested = QStringLiteral("not tried");
    QtTray& icon = start(false, &wwwc, [&](core::TextView text, int) {
        asked.push_back(qtText(text));
        // The menu, open again while the question is up, is chosen from once more.
        nested = qtText(tray->chooseProfile(1, QStringLiteral("Home & Away")).text);
        return vbYes;
    });
    QSignalSpy notices(&icon, &QtTray::notified);
    const core::TrayNotice notice = icon.chooseProfile(0, QStringLiteral("Office"));
    EXPECT_TRUE(notice.switched);
    ASSERT_EQ(asked.size(), 1u) << "the question whether to close WWWC, and nothing more";
    EXPECT_EQ(asked[0], qtText(core::strings::Str1001));
    EXPECT_TRUE(nested.isEmpty()) << "the second choice did nothing";
    EXPECT_EQ(notices.size(), 1);
    EXPECT_EQ(wwwc.restarts, 1) << "WWWC started again after the switch";
    EXPECT_TRUE(icon.state().proxy);
    EXPECT_EQ(icon.state().active, 0);
}

// A click ticks the item it lands on by itself; a switch that was not made (No to the question)
// leaves the check on the profile still in use, the menu's items kept as they were.
TEST_F(QtTrayTest, ARefusedChoiceLeavesTheCheckWhereItWas) {
    writeSettings(kProfiles);
    OneWwwc wwwc;
    QtTray& icon = start(false, &wwwc, [](core::TextView, int) { return vbNo; });
    QAction* office = actionNamed(icon.menu(), QStringLiteral("Office"));
    ASSERT_NE(office, nullptr);
    office->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(wwwc.running);
    EXPECT_EQ(actionNamed(icon.menu(), QStringLiteral("Office")), office) << "not built again";
    EXPECT_EQ(itemsOf(icon.menu())[0], (Item{QStringLiteral("Office"), false}));
    EXPECT_EQ(itemsOf(icon.menu())[1], (Item{QStringLiteral("Home && Away"), true}));
}

TEST_F(QtTrayTest, StartAtLoginWritesAndRemovesTheAutostartEntry) {
    writeSettings(kProfiles);
    QtTray& icon = start();
    const auto startAtLogin = [&icon] { return actionNamed(icon.menu(), kStartAtLogin); };
    ASSERT_NE(startAtLogin(), nullptr);
    EXPECT_FALSE(startAtLogin()->isChecked());

    startAtLogin()->trigger();
    QCoreApplication::processEvents();
    const QByteArray entry = dir.read(QStringLiteral("config/autostart/trelvy.desktop"));
    EXPECT_EQ(entry.toStdString(), core::trayAutostartDesktopEntry());
    EXPECT_EQ(modeOf(autostartPath()), 0644u);
    EXPECT_EQ(modeOf(dir.path(QStringLiteral("config/autostart"))), 0700u)
        << "a folder made for the user only";
    EXPECT_TRUE(startAtLogin()->isChecked());

    startAtLogin()->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(autostartPath()));
    EXPECT_FALSE(startAtLogin()->isChecked());

    // An entry of the user's own making is not the program's: shown unticked, never removed.
    const QByteArray own = "[Desktop Entry]\nType=Application\nExec=trelvy --tray --lang=en\n";
    dir.write(QStringLiteral("config/autostart/trelvy.desktop"), own);
    EXPECT_FALSE(startAtLogin()->isChecked());
    EXPECT_TRUE(messages.messages().empty());
}

} // namespace

} // namespace ui::qt
