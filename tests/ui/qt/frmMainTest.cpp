#include "MainWindowFixture.h"

#include "core/StringTable.h"
#include "ui/qt/QtMessageBox.h"
#include "ui/qt/QtText.h"
#include "ui/qt/QtTwips.h"
#include "ui/qt/frmSet.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <functional>

namespace ui::qt {

namespace {

const QByteArray kTwoProfiles = "[WINPOS]\r\nLeft=720\r\nTop=600\r\n"
                                "[PROFILE]\r\nPROFILE.COUNT=2\r\nPROFILE.0=Office\r\n"
                                "PROFILE.2=Home\r\nWWWC.INI=@WWWC@\r\n"
                                "[PROFILE.0]\r\nProxy=1\r\npServer=192.168.1.10\r\npPort=80\r\n"
                                "pNoCache=0\r\npUsePass=1\r\npUser=taro\r\npPass=\" s=cret \"\r\n"
                                "[PROFILE.1]\r\nProxy=1\r\npServer=proxy.lab\r\npPort=8080\r\n";

const QByteArray kWwwc = "; WWWC settings\r\n[Main]\r\nInterval=30\r\n\r\n"
                         "[PROXY]\r\nProxy=0\r\npServer=old\r\nExtra=keep\r\n[Tail]\r\nx=1\r\n";

class frmMainTest : public MainWindowFixture {
protected:
    QString setUpProfiles() {
        const QString wwwc = dir.write(QStringLiteral("wwwc.ini"), kWwwc);
        writeIni(QByteArray(kTwoProfiles).replace("@WWWC@", wwwc.toLocal8Bit()));
        return wwwc;
    }
};

TEST_F(frmMainTest, FirstStartHasNoProfilesAndCloseWritesOnlyThePosition) {
    frmMain& form = load();
    EXPECT_EQ(form.cboSetName->count(), 0);
    EXPECT_FALSE(form.cboSetName->isEnabled());
    EXPECT_FALSE(form.cmdChange->isEnabled());
    EXPECT_TRUE(form.cmdSet->isEnabled());
    ASSERT_NE(form.settings(), nullptr);
    EXPECT_EQ(form.settings()->names.size() - 1, -1);
    EXPECT_TRUE(form.settings()->wwwcIniPath.isEmpty());
    EXPECT_TRUE(form.lblVersion[0]->text().startsWith(ui::qt::qtText(core::strings::Str2001) +
                                                      QLatin1Char('\n')));
    EXPECT_EQ(form.lblVersion[0]->text(), form.lblVersion[1]->text());
    EXPECT_FALSE(form.windowIcon().availableSizes().isEmpty()) << "the program's own icon";

    form.show();
    form.move(100, 50);
    form.Unload();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.settings(), nullptr) << "the close step ran";
    const QByteArray text = ini();
    EXPECT_TRUE(text.startsWith("[WINPOS]")) << text.constData();
    EXPECT_TRUE(text.contains("Left=1500")) << text.constData();
    EXPECT_TRUE(text.contains("Top=750")) << text.constData();
    EXPECT_EQ(text.count('='), 2) << text.constData();
}

// A trelvy.ini that cannot be read is said to be so; the window then opens with an empty list
// and writes nothing over the file, not even its position when it closes.
TEST_F(frmMainTest, SettingsThatCannotBeReadAreReportedAndNeverWritten) {
    QDir().mkpath(dir.path(iniName())); // cannot be read, even by root
    messages.expectMessage(ui::qt::vbOK);
    frmMain& form = load();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, ui::qt::qtText(core::strings::Str6003) +
                                               ui::qt::qtText(core::strings::CrLf) +
                                               dir.path(iniName()));
    EXPECT_EQ(messages.messages()[0].style, 16);
    EXPECT_EQ(form.cboSetName->count(), 0);
    EXPECT_FALSE(form.cmdChange->isEnabled());
    form.show();
    form.move(100, 50);
    form.Unload();
    EXPECT_TRUE(QFileInfo(dir.path(iniName())).isDir());
    EXPECT_EQ(QDir(dir.path(QStringLiteral("trelvy")))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QStringLiteral(".keep"), QStringLiteral("trelvy.ini")}));
}

TEST_F(frmMainTest, LoadsNamesInIndexOrderWithMissingNameAsEmptyItem) {
    setUpProfiles();
    frmMain& form = load();
    ASSERT_EQ(form.cboSetName->count(), 3);
    EXPECT_EQ(form.cboSetName->itemText(0), QStringLiteral("Office"));
    EXPECT_EQ(form.cboSetName->itemText(1), QString());
    EXPECT_EQ(form.cboSetName->itemText(2), QStringLiteral("Home"));
    EXPECT_EQ(form.cboSetName->currentIndex(), 0);
    EXPECT_TRUE(form.cmdChange->isEnabled());
    EXPECT_EQ(form.pos(), QPoint(48, 40)) << "720 and 600 twips";
}

TEST_F(frmMainTest, SwitchCopiesTheSevenKeysAndKeepsTheRestOfWwwcIni) {
    setUpProfiles();
    frmMain& form = load();
    form.show();
    QTest::mouseClick(form.cmdChange, Qt::LeftButton);
    EXPECT_FALSE(form.isLoaded()) << "a successful switch unloads the window";
    EXPECT_TRUE(form.switchSucceeded());
    EXPECT_EQ(dir.read(QStringLiteral("wwwc.ini")),
              QByteArray("; WWWC settings\r\n[Main]\r\nInterval=30\r\n\r\n"
                         "[PROXY]\r\nProxy=1\r\npServer=192.168.1.10\r\nExtra=keep\r\n"
                         "pPort=80\r\npNoCache=0\r\npUsePass=1\r\npUser=taro\r\n"
                         "pPass=\" s=cret \"\r\n[Tail]\r\nx=1\r\n"));
}

TEST_F(frmMainTest, SwitchToProfileWithMissingKeysWritesThemEmpty) {
    setUpProfiles();
    frmMain& form = load();
    form.cboSetName->setCurrentIndex(1);
    form.PushButton();
    const QByteArray wwwc = dir.read(QStringLiteral("wwwc.ini"));
    for (const char* line : {"Proxy=1\r\n", "pServer=proxy.lab\r\n", "pPort=8080\r\n",
                             "pNoCache=\r\n", "pUsePass=\r\n", "pUser=\r\n", "pPass=\r\n"})
        EXPECT_TRUE(wwwc.contains(line)) << line << " in " << wwwc.constData();
}

// A trelvy.ini copied from a Windows machine is in CP932, which a UTF-8 locale cannot decode:
// the switch still copies each value byte for byte, as the profile functions do.
TEST_F(frmMainTest, SwitchCopiesBytesThatTheCodePageCannotDecode) {
    const QString wwwc = dir.write(QStringLiteral("wwwc.ini"), "[PROXY]\r\npServer=old\r\n");
    // "会社" as name; "プロキシ.example", "太郎" and "秘密" as values.
    writeIni("[PROFILE]\r\nPROFILE.COUNT=0\r\nPROFILE.0=\x89\xEF\x8E\xD0\r\nWWWC.INI=" +
             wwwc.toLocal8Bit() +
             "\r\n[PROFILE.0]\r\nProxy=1\r\npServer=\x83v\x83\x8D\x83L\x83V.example\r\n"
             "pPort=8080\r\npNoCache=0\r\npUsePass=1\r\npUser=\x91\xBE\x98Y\r\n"
             "pPass=\x94\xE9\x96\xA7\r\n");
    frmMain& form = load();
    ASSERT_EQ(form.cboSetName->count(), 1);
    EXPECT_TRUE(form.cboSetName->itemText(0).contains(QStringLiteral("会社")))
        << "the name shows readably";
    form.PushButton();
    EXPECT_TRUE(form.switchSucceeded());
    EXPECT_EQ(dir.read(QStringLiteral("wwwc.ini")),
              QByteArray("[PROXY]\r\npServer=\x83v\x83\x8D\x83L\x83V.example\r\nProxy=1\r\n"
                         "pPort=8080\r\npNoCache=0\r\npUsePass=1\r\npUser=\x91\xBE\x98Y\r\n"
                         "pPass=\x94\xE9\x96\xA7\r\n"));
}

TEST_F(frmMainTest, SwitchErrorsWriteNothingAndKeepTheWindow) {
    const struct {
        const char* what;
        QByteArray path;
        QString message;
    } cases[] = {
        {"no path", "", ui::qt::qtText(core::strings::Str3002)},
        {"missing file", "@DIR@/nowhere/wwwc.ini",
         ui::qt::qtText(core::strings::Str3001) + ui::qt::qtText(core::strings::CrLf) +
             ui::qt::qtText(core::strings::Str3002)},
        {"a directory", "@DIR@",
         ui::qt::qtText(core::strings::Str3001) + ui::qt::qtText(core::strings::CrLf) +
             ui::qt::qtText(core::strings::Str3002)},
        // Which of two names that differ only in case WWWC would open cannot be told.
        {"two files in other case", "@DIR@/twins/wwwc.ini",
         ui::qt::qtText(core::strings::Str3001) + ui::qt::qtText(core::strings::CrLf) +
             ui::qt::qtText(core::strings::Str3002)},
    };
    dir.write(QStringLiteral("twins/WWWC.INI"), "[PROXY]\n");
    dir.write(QStringLiteral("twins/Wwwc.ini"), "[PROXY]\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray path = QByteArray(c.path).replace("@DIR@", dir.root().toLocal8Bit());
        writeIni("[PROFILE]\nPROFILE.COUNT=0\nPROFILE.0=A\nWWWC.INI=" + path +
                 "\n[PROFILE.0]\nProxy=1\n");
        const QByteArray before = ini();
        messages.expectMessage(ui::qt::vbOK);
        frmMain& form = load();
        form.PushButton();
        ASSERT_FALSE(messages.messages().empty());
        EXPECT_EQ(messages.messages().back().text, c.message);
        EXPECT_EQ(messages.messages().back().style, 16);
        EXPECT_TRUE(form.isLoaded());
        EXPECT_FALSE(form.switchSucceeded());
        EXPECT_EQ(ini(), before);
        form.Unload();
    }
}

// WWWC under Wine opens its file whatever the case of the name; a stored path that differs
// from the file's name only in case switches that file, and no second file appears.
TEST_F(frmMainTest, SwitchFindsWwwcIniWhateverTheCaseOfItsName) {
    const QString stored = setUpProfiles();
    const QString actual = dir.path(QStringLiteral("WWWC.INI"));
    ASSERT_TRUE(QFile::rename(stored, actual));
    frmMain& form = load();
    form.PushButton();
    EXPECT_TRUE(form.switchSucceeded());
    EXPECT_FALSE(QFile::exists(stored));
    EXPECT_TRUE(dir.read(QStringLiteral("WWWC.INI")).contains("pServer=192.168.1.10\r\n"));
}

TEST_F(frmMainTest, SwitchThatCannotWriteWwwcIniSaysSoAndStays) {
    // Not writable even for root.
    writeIni("[PROFILE]\nPROFILE.COUNT=0\nPROFILE.0=A\nWWWC.INI=/proc/version\n");
    messages.expectMessage(ui::qt::vbOK);
    frmMain& form = load();
    form.PushButton();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text,
              QStringLiteral("wwwc.ini に書き込めませんでした。\r\n/proc/version"));
    EXPECT_EQ(messages.messages()[0].style, 16);
    EXPECT_TRUE(form.isLoaded());
}

TEST_F(frmMainTest, CloseStoresPositionOnlyInTheNormalState) {
    setUpProfiles();
    frmMain& form = load();
    form.show();
    form.setWindowState(Qt::WindowMinimized);
    form.Unload();
    EXPECT_TRUE(ini().contains("Left=720\r\nTop=600\r\n"));

    frmMain& again = load();
    again.show();
    again.move(30, 45);
    again.Unload();
    EXPECT_TRUE(ini().contains("Left=450\r\nTop=675\r\n")) << ini().constData();
}

TEST_F(frmMainTest, DamagedNumbersReadAsDefaults) {
    writeIni("[WINPOS]\nLeft=abc\nTop=-99999999\n[PROFILE]\nPROFILE.COUNT=two\n");
    frmMain& form = load();
    EXPECT_EQ(form.settings()->names.size() - 1, -1);
    EXPECT_FALSE(form.cboSetName->isEnabled());
    form.Unload();

    writeIni("[PROFILE]\nPROFILE.COUNT=99999\n");
    EXPECT_EQ(load().settings()->names.size() - 1, 32767);
}

// A stored position that is no number, off every screen, or beyond what a screen can hold
// reads as none: the window keeps its place, and closing it unshown invents no position.
TEST_F(frmMainTest, PositionsThatNoScreenCanShowAreIgnored) {
    for (const char* stored :
         {"Left=abc\nTop=-99999999\n", "Left=1e30\nTop=-1e30\n", "Left=-1e30\nTop=1e30\n",
          "Left=3.4e38\nTop=nan\n", "Left=491535\nTop=-491535\n", "Left=1e10\n"}) {
        SCOPED_TRACE(stored);
        writeIni(QByteArray("[WINPOS]\n") + stored);
        const QByteArray before = ini();
        frmMain& form = load();
        EXPECT_EQ(form.pos(), QPoint(0, 0));
        form.Unload();
        EXPECT_EQ(ini(), before);
    }
}

TEST_F(frmMainTest, EnterSwitchesOnlyWhenChangeIsEnabled) {
    frmMain& empty = load();
    empty.show();
    QTest::keyClick(&empty, Qt::Key_Return);
    EXPECT_TRUE(empty.isLoaded());
    empty.Unload();

    setUpProfiles();
    frmMain& form = load();
    form.show();
    form.cboSetName->setFocus();
    QTest::keyClick(form.cboSetName, Qt::Key_Return);
    EXPECT_FALSE(form.isLoaded());
    EXPECT_TRUE(form.switchSucceeded());
}

TEST_F(frmMainTest, EscapeDoesNotClose) {
    setUpProfiles();
    frmMain& form = load();
    form.show();
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isLoaded());
    EXPECT_TRUE(form.isVisible());
}

// The Settings button's window reports a successful Apply to the main window, which shows the
// new list; a save that fails leaves the main window's list as the file still has it.
TEST_F(frmMainTest, SettingsWindowAppliesItsListToTheMainWindow) {
    using Steps = std::function<void(frmSet&, ScriptedMessages&, TempDir&)>;
    const struct {
        const char* name;
        Steps steps;
        QStringList entries;
        int current;
    } cases[] = {
        {"add, then OK",
         [](frmSet& f, ScriptedMessages& script, TempDir&) {
             script.expectInput(QStringLiteral("Lab"));
             f.mnuProfileItem_Click(3);
             f.cmdOK->click();
         },
         {QStringLiteral("Office"), QString(), QStringLiteral("Home"), QStringLiteral("Lab")},
         3},
        {"choose another, then OK",
         [](frmSet& f, ScriptedMessages&, TempDir&) {
             f.cboSetName->setCurrentIndex(2);
             f.cmdOK->click();
         },
         {QStringLiteral("Office"), QString(), QStringLiteral("Home")},
         2},
        {"delete all, Apply, then Cancel",
         [](frmSet& f, ScriptedMessages& script, TempDir&) {
             for (int i = 0; i < 3; ++i) {
                 script.expectMessage(ui::qt::vbYes);
                 f.mnuProfileItem_Click(1);
             }
             f.cmdCange->click();
             f.cmdCancel->click();
         },
         {},
         -1},
        {"a save that fails, then Cancel",
         [](frmSet& f, ScriptedMessages& script, TempDir& dir) {
             script.expectInput(QStringLiteral("Lab"));
             f.mnuProfileItem_Click(3);
             // No write reaches a folder that has become a plain file.
             QDir(dir.root()).rename(QStringLiteral("trelvy"), QStringLiteral("moved"));
             dir.write(QStringLiteral("trelvy"), "not a folder");
             script.expectMessage(ui::qt::vbOK);
             f.cmdCange->click();
             f.cmdCancel->click();
             QFile::remove(dir.path(QStringLiteral("trelvy")));
             QDir(dir.root()).rename(QStringLiteral("moved"), QStringLiteral("trelvy"));
         },
         {QStringLiteral("Office"), QString(), QStringLiteral("Home")},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setUpProfiles();
        frmMain& form = load();
        form.show();
        bool ran = false;
        // Runs inside the settings window's modal loop.
        QTimer::singleShot(0, [&] {
            auto* settings = qobject_cast<frmSet*>(QApplication::activeModalWidget());
            if (!settings) {
                ADD_FAILURE() << "the settings window did not open";
                return;
            }
            c.steps(*settings, messages, dir);
            ran = true;
            if (settings->isVisible()) {
                ADD_FAILURE() << "the settings window stayed open";
                settings->reject();
            }
        });
        form.cmdSet->click();
        ASSERT_TRUE(ran);

        QStringList entries;
        for (int i = 0; i < form.cboSetName->count(); ++i)
            entries.append(form.cboSetName->itemText(i));
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(form.cboSetName->currentIndex(), c.current);
        EXPECT_EQ(form.cboSetName->isEnabled(), !c.entries.isEmpty());
        EXPECT_EQ(form.cmdChange->isEnabled(), !c.entries.isEmpty());
        EXPECT_EQ(form.settings()->names, c.entries);
        form.Unload();
    }
}

} // namespace

} // namespace ui::qt
