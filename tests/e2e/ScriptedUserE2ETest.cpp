#include "E2E.h"
#include "XUser.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QScopeGuard>
#include <QThread>
#include <iostream>

namespace {

const QString kMainTitle = QStringLiteral("Marovin For WWWC");
const QString kSettingsTitle = QStringLiteral("Marovin For WWWC - 設定");

// WWWC's own file as a user has it: comments, other sections, spacing, CRLF line ends, and a
// PROXY section that holds some of the seven keys between lines of its own.
const QByteArray kWwwcBefore = "; WWWC \xe8\xa8\xad\xe5\xae\x9a\r\n"
                               "[Main]\r\n"
                               "Interval = 30\r\n"
                               "\r\n"
                               "[PROXY]\r\n"
                               "Proxy=0\r\n"
                               "pServer=old.proxy\r\n"
                               "; port of the old proxy\r\n"
                               "pPort=8000\r\n"
                               "Timeout=10\r\n"
                               "\r\n"
                               "[Other]\r\n"
                               "pServer=not.this.one\r\n"
                               "x=1\r\n";

// The same file after the switch to Home: its keys replaced where they stood, the missing ones
// added after the section's last entry, every other line as it was.
const QByteArray kWwwcAfter = "; WWWC \xe8\xa8\xad\xe5\xae\x9a\r\n"
                              "[Main]\r\n"
                              "Interval = 30\r\n"
                              "\r\n"
                              "[PROXY]\r\n"
                              "Proxy=1\r\n"
                              "pServer=10.0.0.1\r\n"
                              "; port of the old proxy\r\n"
                              "pPort=3128\r\n"
                              "Timeout=10\r\n"
                              "pNoCache=0\r\n"
                              "pUsePass=1\r\n"
                              "pUser=hanako\r\n"
                              "pPass=s3cret!x\r\n"
                              "\r\n"
                              "[Other]\r\n"
                              "pServer=not.this.one\r\n"
                              "x=1\r\n";

// A control of the settings window's layout, in twips.
struct Control {
    int left, top, width, height;
};
constexpr Control cmdRef{4500, 120, 315, 315};
constexpr Control cboSetName{1200, 600, 2415, 300};
constexpr Control cmdMenu{3720, 600, 1095, 315};
constexpr Control chkUseProxy{240, 1140, 2175, 315};
// A part of the proxy box's caption (which takes a click as the box does) that the open list
// covers.
constexpr Control proxyCaption{1500, 1140, 600, 315};
constexpr Control txtServer{240, 1800, 3015, 285};
constexpr Control txtPort{3420, 1800, 1395, 285};
constexpr Control chkUseChach{240, 2220, 3555, 315};
constexpr Control chkUsePass{240, 2580, 3555, 315};
constexpr Control txtUser{240, 3240, 4575, 315};
constexpr Control txtPass{240, 3960, 4575, 315};
constexpr Control cmdOK{1020, 4500, 1215, 375};
constexpr int kSettingsWidth = 5145;
// The main window's.
constexpr Control mainSetName{1260, 180, 2415, 300};
constexpr Control mainChange{1680, 600, 975, 375};
constexpr int kMainWidth = 3900;
constexpr int kSettingsHeight = 5115;

using IniMap = QMap<QString, QMap<QString, QString>>;

// Sections and keys as a reader sees them; the program's own engine is not the judge here.
IniMap readIni(const QString& path) {
    QFile file(path);
    IniMap ini;
    if (!file.open(QIODevice::ReadOnly))
        return ini;
    QString section;
    for (QByteArray line : file.readAll().split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[') && line.endsWith(']'))
            section = QString::fromUtf8(line.mid(1, line.size() - 2));
        else if (const qsizetype eq = line.indexOf('='); eq > 0)
            ini[section][QString::fromUtf8(line.left(eq))] = QString::fromUtf8(line.mid(eq + 1));
    }
    return ini;
}

class ScriptedUserE2ETest : public E2E {
protected:
    void TearDown() override {
        if (HasFailure()) {
            const QString shot =
                QDir::current().absoluteFilePath(QStringLiteral("ScriptedUserE2ETest-failure.png"));
            XUser::screenshot(shot);
            std::cerr << "The scripted user stopped at: " << m_step.toStdString()
                      << "\nScreen: " << shot.toStdString()
                      << "\nProgram's stderr: " << trelvy.readAllStandardError().toStdString()
                      << secondCopy.readAllStandardError().toStdString() << std::endl;
        }
        // Never leave the program waiting in a window for a user who has gone.
        for (QProcess* copy : {&trelvy, &secondCopy}) {
            if (copy->state() != QProcess::NotRunning) {
                copy->kill();
                copy->waitForFinished(5000);
            }
        }
    }

    void step(const QString& what) { m_step = what; }

    // A point inside a control of the settings window: the middle of a box or button, the
    // square of a check box (only it and its caption take a click).
    QPoint at(const Control& control, bool checkBox = false) const {
        const double x = control.left + (checkBox ? 120 : control.width / 2.0);
        const double y = control.top + control.height / 2.0;
        return QPoint(qRound(x * m_pixelsPerTwip), qRound(y * m_pixelsPerTwip));
    }

    // Adds a profile through the pop-up menu button, its Add item and the input box.
    void addProfile(XUser& user, XUser::Window settings, const QString& name) {
        step(QStringLiteral("open the profile menu to add ") + name);
        ASSERT_TRUE(user.focus(settings));
        ASSERT_TRUE(user.click(settings, at(cmdMenu)));
        const XUser::Window menu = user.waitForOtherWindow(m_known);
        ASSERT_NE(menu, 0u);
        step(QStringLiteral("choose 追加(A)... for ") + name);
        // Add is the menu's last item: Up from nothing reaches it, whatever is disabled.
        ASSERT_TRUE(user.keysToGrab({QStringLiteral("Up"), QStringLiteral("Return")}));
        step(QStringLiteral("type the name ") + name + QStringLiteral(" into the input box"));
        const XUser::Window input = user.waitForWindow(QStringLiteral("追加"));
        ASSERT_NE(input, 0u);
        ASSERT_TRUE(user.type(input, name));
        ASSERT_TRUE(user.keys(input, {QStringLiteral("Return")}));
        ASSERT_TRUE(user.waitUntilGone(input));
    }

    void typeInto(XUser& user, XUser::Window settings, const Control& box, const QString& text) {
        ASSERT_TRUE(user.focus(settings));
        ASSERT_TRUE(user.click(settings, at(box)));
        ASSERT_TRUE(user.keys(settings, {QStringLiteral("ctrl+a")}));
        ASSERT_TRUE(user.type(settings, text));
    }

    void tick(XUser& user, XUser::Window settings, const Control& checkBox) {
        ASSERT_TRUE(user.focus(settings));
        ASSERT_TRUE(user.click(settings, at(checkBox, true)));
    }

    QProcess trelvy;
    // A second copy of the program, for the tests of two.
    QProcess secondCopy;
    QString m_step = QStringLiteral("start");
    QList<XUser::Window> m_known;
    double m_pixelsPerTwip = 1.0 / 15;
};

TEST_F(ScriptedUserE2ETest, NewUserSetsUpTwoProfilesAndSwitchesToTheSecond) {
    REQUIRE_DISPLAY();
    const QString wwwc = dir.write(QStringLiteral("wwwc.ini"), kWwwcBefore);
    ASSERT_FALSE(QFile::exists(iniPath()));

    step(QStringLiteral("start trelvy without arguments"));
    start(trelvy, {});
    XUser user(trelvy.processId());
    const XUser::Window main = user.waitForWindow(kMainTitle);
    ASSERT_NE(main, 0u) << "the main window did not appear";
    m_known = {main};

    step(QStringLiteral("press Change in the main window without profiles"));
    ASSERT_TRUE(user.keys(main, {QStringLiteral("alt+c")}));
    QThread::msleep(600);
    ASSERT_EQ(user.countWindows(kMainTitle), 1)
        << "without profiles Change is disabled: no message about the missing path";

    step(QStringLiteral("open the settings with Alt+S"));
    ASSERT_TRUE(user.keys(main, {QStringLiteral("alt+s")}));
    const XUser::Window settings = user.waitForWindow(kSettingsTitle);
    ASSERT_NE(settings, 0u) << "the settings window did not appear";
    m_known.append(settings);
    // The window is sized from its layout in twips: its width gives the scale of this screen.
    const QRect placed = user.geometry(settings);
    m_pixelsPerTwip = placed.width() / double(kSettingsWidth);
    ASSERT_GT(m_pixelsPerTwip, 0.0);
    EXPECT_EQ(placed.height(), qRound(kSettingsHeight * m_pixelsPerTwip));
    EXPECT_EQ(placed.topLeft() - user.geometry(main).topLeft(),
              QPoint(qRound(300 * m_pixelsPerTwip), qRound(300 * m_pixelsPerTwip)))
        << "the settings window opens 300 twips right of and below the main window";

    ASSERT_NO_FATAL_FAILURE(addProfile(user, settings, QStringLiteral("Office")));
    step(QStringLiteral("fill in Office: proxy, server, port, no cache"));
    ASSERT_NO_FATAL_FAILURE(tick(user, settings, chkUseProxy));
    ASSERT_NO_FATAL_FAILURE(
        typeInto(user, settings, txtServer, QStringLiteral("proxy.office.example")));
    ASSERT_NO_FATAL_FAILURE(typeInto(user, settings, txtPort, QStringLiteral("8080")));
    ASSERT_NO_FATAL_FAILURE(tick(user, settings, chkUseChach));

    ASSERT_NO_FATAL_FAILURE(addProfile(user, settings, QStringLiteral("Home")));
    step(QStringLiteral("fill in Home: proxy, server, port, authentication, user, password"));
    ASSERT_NO_FATAL_FAILURE(tick(user, settings, chkUseProxy));
    ASSERT_NO_FATAL_FAILURE(typeInto(user, settings, txtServer, QStringLiteral("10.0.0.1")));
    ASSERT_NO_FATAL_FAILURE(typeInto(user, settings, txtPort, QStringLiteral("3128")));
    ASSERT_NO_FATAL_FAILURE(tick(user, settings, chkUsePass));
    ASSERT_NO_FATAL_FAILURE(typeInto(user, settings, txtUser, QStringLiteral("hanako")));
    ASSERT_NO_FATAL_FAILURE(typeInto(user, settings, txtPass, QStringLiteral("s3cret!x")));

    step(QStringLiteral("choose wwwc.ini with ... in the file dialog"));
    ASSERT_TRUE(user.focus(settings));
    ASSERT_TRUE(user.click(settings, at(cmdRef)));
    const XUser::Window chooser = user.waitForWindow(QStringLiteral("wwwc.ini の選択"));
    ASSERT_NE(chooser, 0u) << "the file dialog did not appear";
    ASSERT_TRUE(user.keys(chooser, {QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(user.type(chooser, QDir::toNativeSeparators(wwwc)));
    // The name box's completion list may take the first Enter for itself.
    bool chosen = false;
    for (int attempt = 0; attempt < 3 && !chosen; ++attempt) {
        if (!user.keys(chooser, {QStringLiteral("Return")}))
            break;
        chosen = user.waitUntilGone(chooser, 3000);
    }
    ASSERT_TRUE(chosen || user.waitUntilGone(chooser, 1000)) << "the file dialog stayed open";
    EXPECT_EQ(readIni(iniPath()).value(QStringLiteral("PROFILE")).value(QStringLiteral("WWWC.INI")),
              wwwc)
        << "the chosen path is stored at once";

    step(QStringLiteral("pick Office in the settings window's list"));
    ASSERT_TRUE(user.focus(settings));
    ASSERT_TRUE(user.click(settings, at(cboSetName)));
    const XUser::Window list = user.waitForOtherWindow(m_known);
    ASSERT_NE(list, 0u) << "the list did not drop down";
    ASSERT_TRUE(user.keysToGrab({QStringLiteral("Up"), QStringLiteral("Return")}));
    ASSERT_TRUE(user.waitUntilGone(list));

    step(QStringLiteral("press OK with Enter"));
    ASSERT_TRUE(user.keys(settings, {QStringLiteral("Return")}));
    ASSERT_TRUE(user.waitUntilGone(settings)) << "OK did not close the settings window";

    step(QStringLiteral("pick Home in the main window and press Change"));
    ASSERT_TRUE(user.keys(main, {QStringLiteral("alt+n"), QStringLiteral("Down")}));
    ASSERT_TRUE(user.keys(main, {QStringLiteral("alt+c")}));
    step(QStringLiteral("wait for the program to end after the switch"));
    ASSERT_TRUE(finish(trelvy, 10000)) << "the program did not end after the switch";
    EXPECT_EQ(trelvy.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(trelvy.exitCode(), 0);

    step(QStringLiteral("check wwwc.ini and trelvy.ini"));
    EXPECT_EQ(dir.read(QStringLiteral("wwwc.ini")), kWwwcAfter);

    const IniMap own = readIni(iniPath());
    const QMap<QString, QString> profile = own.value(QStringLiteral("PROFILE"));
    EXPECT_EQ(profile.value(QStringLiteral("PROFILE.COUNT")), QStringLiteral("1"));
    EXPECT_EQ(profile.value(QStringLiteral("PROFILE.0")), QStringLiteral("Office"));
    EXPECT_EQ(profile.value(QStringLiteral("PROFILE.1")), QStringLiteral("Home"));
    EXPECT_EQ(profile.value(QStringLiteral("WWWC.INI")), wwwc);
    const auto values = [](const char* proxy, const char* server, const char* port,
                           const char* noCache, const char* usePass, const char* name,
                           const char* pass) {
        QMap<QString, QString> section;
        const char* keys[] = {"Proxy",    "pServer", "pPort", "pNoCache",
                              "pUsePass", "pUser",   "pPass"};
        const char* texts[] = {proxy, server, port, noCache, usePass, name, pass};
        for (int i = 0; i < 7; ++i)
            section[QString::fromLatin1(keys[i])] = QString::fromLatin1(texts[i]);
        return section;
    };
    EXPECT_EQ(own.value(QStringLiteral("PROFILE.0")),
              values("1", "proxy.office.example", "8080", "1", "0", "", ""));
    EXPECT_EQ(own.value(QStringLiteral("PROFILE.1")),
              values("1", "10.0.0.1", "3128", "0", "1", "hanako", "s3cret!x"));
    EXPECT_TRUE(own.value(QStringLiteral("WINPOS")).contains(QStringLiteral("Left")))
        << "the main window's position is kept on the way out";
}

// Two copies of the program, the second started while the first shows its window, and the
// settings window open in each: fromA added and saved with OK in the first, then fromB in the
// second. The second save finds the first one's in trelvy.ini and asks; read again, with fromB
// added once more, both are kept. The second copy's main window opens beside the first one's,
// not hidden beneath it.
TEST_F(ScriptedUserE2ETest, TwoCopiesKeepEachOthersProfiles) {
    REQUIRE_DISPLAY();
    setUpProfiles();
    writeSettings(dir.read(QStringLiteral("config/trelvy/trelvy.ini")) +
                  "[WINPOS]\r\nLeft=1500\r\nTop=1500\r\n");
    const auto names = [this] {
        const QMap<QString, QString> list = readIni(iniPath()).value(QStringLiteral("PROFILE"));
        QStringList found;
        const int count = list.value(QStringLiteral("PROFILE.COUNT")).toInt() + 1;
        for (int i = 0; i < count; ++i)
            found.append(list.value(QStringLiteral("PROFILE.%1").arg(i)));
        return found;
    };
    const QStringList before{QStringLiteral("Office"), QStringLiteral("Home")};

    step(QStringLiteral("start the first copy"));
    start(trelvy, {});
    XUser first(trelvy.processId());
    const XUser::Window mainA = first.waitForWindow(kMainTitle);
    ASSERT_NE(mainA, 0u);
    step(QStringLiteral("start the second copy"));
    start(secondCopy, {});
    XUser second(secondCopy.processId());
    const XUser::Window mainB = second.waitForWindow(kMainTitle);
    ASSERT_NE(mainB, 0u);
    const QPoint offset = second.geometry(mainB).topLeft() - first.geometry(mainA).topLeft();
    EXPECT_GT(offset.x(), 0) << "the second main window hides the first";
    EXPECT_EQ(offset.x(), offset.y()) << "a title bar's height right and down";

    // The second copy's first: without a window manager the window shown last stays on top,
    // and the first copy's, worked in first, must not lie beneath.
    step(QStringLiteral("open the settings in both copies"));
    ASSERT_TRUE(second.keys(mainB, {QStringLiteral("alt+s")}));
    const XUser::Window settingsB = second.waitForWindow(kSettingsTitle);
    ASSERT_NE(settingsB, 0u);
    ASSERT_TRUE(first.keys(mainA, {QStringLiteral("alt+s")}));
    const XUser::Window settingsA = first.waitForWindow(kSettingsTitle);
    ASSERT_NE(settingsA, 0u);
    m_pixelsPerTwip = first.geometry(settingsA).width() / double(kSettingsWidth);

    step(QStringLiteral("add fromA in the first copy and press OK"));
    m_known = {mainA, settingsA};
    ASSERT_NO_FATAL_FAILURE(addProfile(first, settingsA, QStringLiteral("fromA")));
    ASSERT_TRUE(first.click(settingsA, at(cmdOK)));
    ASSERT_TRUE(first.waitUntilGone(settingsA)) << "OK did not close the first settings window";
    EXPECT_EQ(names(), before + QStringList{QStringLiteral("fromA")});

    step(QStringLiteral("add fromB in the second copy and press OK"));
    m_known = {mainB, settingsB};
    ASSERT_NO_FATAL_FAILURE(addProfile(second, settingsB, QStringLiteral("fromB")));
    ASSERT_TRUE(second.click(settingsB, at(cmdOK)));
    const XUser::Window question = second.waitForOtherWindow(m_known);
    ASSERT_NE(question, 0u) << "the second OK overwrote the first copy's save without a word";
    EXPECT_EQ(names(), before + QStringList{QStringLiteral("fromA")}) << "nothing is written yet";

    step(QStringLiteral("answer いいえ: read trelvy.ini again"));
    // はい, いいえ, キャンセル, the last one focused as the default.
    ASSERT_TRUE(second.keys(question, {QStringLiteral("shift+Tab"), QStringLiteral("space")}));
    ASSERT_TRUE(second.waitUntilGone(question));
    EXPECT_EQ(second.countWindows(kSettingsTitle), 1) << "the settings window stays open";
    EXPECT_EQ(names(), before + QStringList{QStringLiteral("fromA")});

    step(QStringLiteral("add fromB once more and press OK"));
    ASSERT_NO_FATAL_FAILURE(addProfile(second, settingsB, QStringLiteral("fromB")));
    ASSERT_TRUE(second.click(settingsB, at(cmdOK)));
    ASSERT_TRUE(second.waitUntilGone(settingsB)) << "OK did not close the second settings window";
    EXPECT_EQ(names(), (before + QStringList{QStringLiteral("fromA"), QStringLiteral("fromB")}));
}

// A user copies a line from elsewhere (which brings its line break along) and pastes it into
// the server and password boxes with Ctrl+V: the boxes take the text without the break, OK
// saves, and the switch carries the pasted values to wwwc.ini.
TEST_F(ScriptedUserE2ETest, PastedLinesKeepNoLineBreak) {
    REQUIRE_DISPLAY();
    const QString wwwc = setUpProfiles();
    step(QStringLiteral("start trelvy and open the settings on Office"));
    start(trelvy, {});
    XUser user(trelvy.processId());
    const XUser::Window main = user.waitForWindow(kMainTitle);
    ASSERT_NE(main, 0u);
    m_known = {main};
    ASSERT_TRUE(user.keys(main, {QStringLiteral("alt+s")}));
    const XUser::Window settings = user.waitForWindow(kSettingsTitle);
    ASSERT_NE(settings, 0u);
    m_known.append(settings);
    m_pixelsPerTwip = user.geometry(settings).width() / double(kSettingsWidth);

    // Another program owns the clipboard, as the one the line was copied from would.
    QProcess clipboard;
    clipboard.setProcessChannelMode(QProcess::MergedChannels);
    const auto stopClipboard = qScopeGuard([&] {
        clipboard.kill();
        clipboard.waitForFinished(5000);
    });
    const auto paste = [&](const Control& box, const QByteArray& clip) {
        clipboard.kill();
        clipboard.waitForFinished(5000);
        clipboard.setProcessEnvironment(environment());
        clipboard.start(QStringLiteral("xclip"),
                        {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                         QStringLiteral("clipboard"), dir.write(QStringLiteral("copied"), clip)});
        ASSERT_TRUE(clipboard.waitForStarted(5000)) << "xclip is needed (scripts/deps.sh)";
        // xclip says so once it owns the selection.
        ASSERT_TRUE(clipboard.waitForReadyRead(5000));
        ASSERT_TRUE(user.focus(settings));
        ASSERT_TRUE(user.click(settings, at(box)));
        ASSERT_TRUE(user.keys(settings, {QStringLiteral("ctrl+a"), QStringLiteral("ctrl+v")}));
    };
    step(QStringLiteral("paste a copied line into the server box"));
    ASSERT_NO_FATAL_FAILURE(paste(txtServer, "new.example\n"));
    step(QStringLiteral("paste a copied line into the password box"));
    ASSERT_NO_FATAL_FAILURE(paste(txtPass, "pasted-pw\r\n"));

    step(QStringLiteral("press OK with Enter"));
    ASSERT_TRUE(user.keys(settings, {QStringLiteral("Return")}));
    ASSERT_TRUE(user.waitUntilGone(settings)) << "the save failed and kept the window open";
    const QMap<QString, QString> office = readIni(iniPath()).value(QStringLiteral("PROFILE.0"));
    EXPECT_EQ(office.value(QStringLiteral("pServer")), QStringLiteral("new.example"));
    EXPECT_EQ(office.value(QStringLiteral("pPass")), QStringLiteral("pasted-pw"));

    step(QStringLiteral("switch to Office"));
    ASSERT_TRUE(user.keys(main, {QStringLiteral("alt+c")}));
    ASSERT_TRUE(finish(trelvy, 10000)) << "the program did not end after the switch";
    EXPECT_EQ(trelvy.exitCode(), 0);
    const QMap<QString, QString> proxy = readIni(wwwc).value(QStringLiteral("PROXY"));
    EXPECT_EQ(proxy.value(QStringLiteral("pServer")), QStringLiteral("new.example"));
    EXPECT_EQ(proxy.value(QStringLiteral("pPass")), QStringLiteral("pasted-pw"));
}

} // namespace

// The main window's list opens over 変更. A double click on an entry chooses it; the second
// click, which lands where the list was, does not also press 変更 and switch. A click on 変更
// a moment later is the user's own and switches to the chosen profile.
TEST_F(ScriptedUserE2ETest, DoubleClickInTheOpenListDoesNotPressChangeBeneath) {
    REQUIRE_DISPLAY();
    const QByteArray before = "[PROXY]\r\nProxy=0\r\npServer=before\r\n";
    const QString wwwc = dir.write(QStringLiteral("wwwc.ini"), before);
    QByteArray settings = "[PROFILE]\r\nPROFILE.COUNT=3\r\nWWWC.INI=" + wwwc.toLocal8Bit() + "\r\n";
    const QStringList names = {QStringLiteral("Office"), QStringLiteral("Home"),
                               QStringLiteral("Cafe"), QStringLiteral("Lab")};
    for (int i = 0; i < names.size(); ++i)
        settings += "PROFILE." + QByteArray::number(i) + "=" + names[i].toLatin1() + "\r\n";
    for (int i = 0; i < names.size(); ++i)
        settings += "[PROFILE." + QByteArray::number(i) +
                    "]\r\npServer=" + names[i].toLower().toLatin1() + "\r\n";
    writeSettings(settings);

    step(QStringLiteral("start trelvy and open the list"));
    start(trelvy, {});
    XUser user(trelvy.processId());
    const XUser::Window main = user.waitForWindow(kMainTitle);
    ASSERT_NE(main, 0u);
    m_known = {main};
    const QRect window = user.geometry(main);
    m_pixelsPerTwip = window.width() / double(kMainWidth);
    ASSERT_TRUE(user.focus(main));
    ASSERT_TRUE(user.click(main, at(mainSetName)));
    const XUser::Window list = user.waitForOtherWindow(m_known);
    ASSERT_NE(list, 0u) << "the list did not drop down";
    ASSERT_TRUE(user.geometry(list).contains(window.topLeft() + at(mainChange)))
        << "the list does not cover 変更 on this screen";

    step(QStringLiteral("double-click the entry above 変更"));
    ASSERT_TRUE(user.doubleClick(main, at(mainChange)));
    ASSERT_TRUE(user.waitUntilGone(list)) << "the first click did not close the list";
    EXPECT_FALSE(trelvy.waitForFinished(1500)) << "the second click pressed 変更 and switched";
    EXPECT_EQ(dir.read(QStringLiteral("wwwc.ini")), before);

    step(QStringLiteral("click 変更"));
    // xdotool may report the window gone: the switch ends the program on the click's release.
    user.click(main, at(mainChange));
    ASSERT_TRUE(finish(trelvy, 10000)) << "a deliberate click on 変更 did not switch";
    EXPECT_EQ(trelvy.exitCode(), 0);
    const QString server =
        readIni(wwwc).value(QStringLiteral("PROXY")).value(QStringLiteral("pServer"));
    EXPECT_TRUE(server == QStringLiteral("home") || server == QStringLiteral("cafe") ||
                server == QStringLiteral("lab"))
        << "switched to [" << server.toStdString() << "], not to the entry double-clicked";
}

// The settings window's list opens over the proxy box. A double click on an entry shows that
// profile and leaves its box as it was; a click on the box a moment later ticks it.
TEST_F(ScriptedUserE2ETest, DoubleClickInTheSettingsListDoesNotTickTheBoxBeneath) {
    REQUIRE_DISPLAY();
    const QString wwwc = dir.write(QStringLiteral("wwwc.ini"), "[PROXY]\r\nProxy=0\r\n");
    constexpr int kProfiles = 5;
    QByteArray settings = "[PROFILE]\r\nPROFILE.COUNT=" + QByteArray::number(kProfiles - 1) +
                          "\r\nWWWC.INI=" + wwwc.toLocal8Bit() + "\r\n";
    for (int i = 0; i < kProfiles; ++i)
        settings += "PROFILE." + QByteArray::number(i) + "=P" + QByteArray::number(i) + "\r\n";
    for (int i = 0; i < kProfiles; ++i)
        settings += "[PROFILE." + QByteArray::number(i) +
                    "]\r\nProxy=" + QByteArray::number(i % 2) + "\r\npServer=p" +
                    QByteArray::number(i) + "\r\n";
    writeSettings(settings);
    const auto proxyFlags = [this] {
        const IniMap ini = readIni(iniPath());
        QString flags;
        for (int i = 0; i < kProfiles; ++i)
            flags += ini.value(QStringLiteral("PROFILE.%1").arg(i)).value(QStringLiteral("Proxy"));
        return flags;
    };
    const QString before = proxyFlags();

    step(QStringLiteral("open the settings and their list"));
    start(trelvy, {});
    XUser user(trelvy.processId());
    const XUser::Window main = user.waitForWindow(kMainTitle);
    ASSERT_NE(main, 0u);
    m_known = {main};
    ASSERT_TRUE(user.keys(main, {QStringLiteral("alt+s")}));
    const XUser::Window window = user.waitForWindow(kSettingsTitle);
    ASSERT_NE(window, 0u);
    m_known.append(window);
    const QRect placed = user.geometry(window);
    m_pixelsPerTwip = placed.width() / double(kSettingsWidth);
    ASSERT_TRUE(user.focus(window));
    ASSERT_TRUE(user.click(window, at(cboSetName)));
    const XUser::Window list = user.waitForOtherWindow(m_known);
    ASSERT_NE(list, 0u) << "the list did not drop down";
    ASSERT_TRUE(user.geometry(list).contains(placed.topLeft() + at(proxyCaption)))
        << "the list does not cover the proxy box on this screen";

    step(QStringLiteral("double-click the entry above the proxy box"));
    ASSERT_TRUE(user.doubleClick(window, at(proxyCaption)));
    ASSERT_TRUE(user.waitUntilGone(list)) << "the first click did not close the list";
    // Longer than a double click lasts: the next click is a click of its own.
    QThread::msleep(1500);
    step(QStringLiteral("tick the proxy box, then OK"));
    ASSERT_TRUE(user.click(window, at(proxyCaption)));
    ASSERT_TRUE(user.keys(window, {QStringLiteral("Return")}));
    ASSERT_TRUE(user.waitUntilGone(window)) << "OK did not close the settings window";

    const QString after = proxyFlags();
    ASSERT_EQ(after.size(), before.size()) << after.toStdString();
    int changed = 0;
    for (int i = 0; i < kProfiles; ++i)
        changed += after[i] != before[i] ? 1 : 0;
    EXPECT_EQ(changed, 1) << "proxy flags before " << before.toStdString() << ", after "
                          << after.toStdString()
                          << ": only the deliberate click may change the chosen profile's box";
    EXPECT_EQ(after[0], before[0]) << "the double click chose no other profile";
}
