#include "E2E.h"

#include <QFile>
#include <QThread>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kOfficeProxy = "[PROXY]\r\nProxy=1\r\npServer=proxy.office\r\npPort=8080\r\n"
                                "pNoCache=1\r\npUsePass=1\r\npUser=taro\r\npPass=himitsu\r\n";

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A running fake WWWC that saves its own PROXY values into wwwc.ini when asked to close.
class FakeWwwc {
public:
    explicit FakeWwwc(const QString& ini) {
        m_process.start(QStringLiteral(TRELVY_FAKEWWWC),
                        {QStringLiteral("--ini"), ini, QStringLiteral("--save-delay-ms"),
                         QStringLiteral("500")});
        while (m_process.waitForReadyRead(10000)) {
            m_output += m_process.readAllStandardOutput();
            if (m_output.contains("ready\n"))
                break;
        }
    }
    ~FakeWwwc() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool ready() const { return m_output.contains("ready\n"); }
    bool ended(int ms = 5000) {
        return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(ms);
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

class SwitchE2ETest : public E2E {};

TEST_F(SwitchE2ETest, SilentProfileSwitchWritesProxyAndEnds) {
    REQUIRE_DISPLAY();
    const QString wwwc = setUpProfiles();
    QProcess trelvy;
    start(trelvy, {QStringLiteral("/s"), QStringLiteral("/p"), QStringLiteral("OFFICE")});
    ASSERT_TRUE(finish(trelvy)) << "a command-line switch shows no window and ends by itself";
    EXPECT_EQ(trelvy.exitCode(), 0);
    EXPECT_EQ(readFile(wwwc),
              "; WWWC\r\n[Main]\r\nInterval=30\r\n" + kOfficeProxy + "[Other]\r\nx=1\r\n");
}

// Lines ended CR CR LF (a line-end conversion done twice) and a lone CR inside a line read as
// the profile functions read them: the CR ends the line, and every key of the profile goes over.
TEST_F(SwitchE2ETest, SettingsWithStrayCarriageReturnsSwitchTheWholeProfile) {
    const QString wwwc = setUpProfiles();
    QByteArray settings = dir.read(QStringLiteral("config/trelvy/trelvy.ini"));
    settings.replace("\r\n", "\r\r\n");
    settings.replace("pUser=taro\r\r\npPass=himitsu", "pUser=taro\rpPass=himitsu");
    writeSettings(settings);
    QProcess trelvy;
    start(trelvy, {QStringLiteral("/s"), QStringLiteral("/p"), QStringLiteral("Office")}, false);
    ASSERT_TRUE(finish(trelvy));
    EXPECT_EQ(trelvy.exitCode(), 0) << trelvy.readAllStandardError().toStdString();
    EXPECT_EQ(readFile(wwwc),
              "; WWWC\r\n[Main]\r\nInterval=30\r\n" + kOfficeProxy + "[Other]\r\nx=1\r\n");
}

TEST_F(SwitchE2ETest, UnknownNameExitsOneAndLeavesWwwcIniAlone) {
    REQUIRE_DISPLAY();
    const QString wwwc = setUpProfiles();
    const QByteArray before = readFile(wwwc);
    QProcess trelvy;
    start(trelvy, {QStringLiteral("/p"), QStringLiteral("lab")});
    EXPECT_TRUE(answerMessageBox("Return")) << "the name-not-found message";
    ASSERT_TRUE(finish(trelvy));
    EXPECT_EQ(trelvy.exitCode(), 1);
    EXPECT_EQ(readFile(wwwc), before);
}

TEST_F(SwitchE2ETest, WithoutADisplayTheSwitchRunsHeadless) {
    const QString wwwc = setUpProfiles();
    QProcess trelvy;
    start(trelvy, {QStringLiteral("/p"), QStringLiteral("home")}, false);
    ASSERT_TRUE(finish(trelvy));
    EXPECT_EQ(trelvy.exitCode(), 0);
    EXPECT_TRUE(readFile(wwwc).contains("[PROXY]\r\nProxy=0\r\npServer=\r\npPort=0\r\n"));

    QProcess unknown;
    start(unknown, {QStringLiteral("/p"), QStringLiteral("lab")}, false);
    ASSERT_TRUE(finish(unknown));
    EXPECT_EQ(unknown.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(unknown.readAllStandardError())
                    .contains(QStringLiteral("設定名が見つかりません。")));

    QProcess window;
    start(window, {}, false);
    ASSERT_TRUE(finish(window));
    EXPECT_EQ(window.exitCode(), 1) << "the main window needs a display";
    EXPECT_TRUE(window.readAllStandardError().contains("display"));
}

TEST_F(SwitchE2ETest, AHeadlessSwitchWritesBackAStoredPositionAsTheWindowWould) {
    // Without a display the window would live on an 800 by 800 pixel screen at 96 dpi: a
    // position on it comes back rounded to whole pixels (15 twips), one beyond it is left as
    // it is, and no position at all stays none.
    const struct {
        const char* stored;
        const char* after;
    } cases[] = {
        {"Left=722\r\nTop=608\r\n", "Left=720\r\nTop=615\r\n"},
        {"Left=11985\r\nTop=-1425\r\n", "Left=11985\r\nTop=-1425\r\n"},
        {"Left=11999\r\nTop=0\r\n", "Left=11999\r\nTop=0\r\n"},
        {"Left=0\r\nTop=12000\r\n", "Left=0\r\nTop=12000\r\n"},
        {"Left=-3900\r\nTop=0\r\n", "Left=-3900\r\nTop=0\r\n"},
        {"Top=90\r\n", "Top=90\r\nLeft=0\r\n"},
        {"Left=abc\r\n", "Left=abc\r\n"},
    };
    for (const auto& c : cases) {
        setUpProfiles();
        const QByteArray profiles = readFile(iniPath());
        writeSettings("[WINPOS]\r\n" + QByteArray(c.stored) + profiles);
        QProcess trelvy;
        start(trelvy, {QStringLiteral("/p"), QStringLiteral("home")}, false);
        ASSERT_TRUE(finish(trelvy));
        EXPECT_EQ(trelvy.exitCode(), 0) << c.stored;
        EXPECT_EQ(readFile(iniPath()), "[WINPOS]\r\n" + QByteArray(c.after) + profiles) << c.stored;
    }
    setUpProfiles();
    const QByteArray unplaced = readFile(iniPath());
    QProcess trelvy;
    start(trelvy, {QStringLiteral("/p"), QStringLiteral("home")}, false);
    ASSERT_TRUE(finish(trelvy));
    EXPECT_EQ(readFile(iniPath()), unplaced) << "no stored position writes none";
}

TEST_F(SwitchE2ETest, SilentSwitchClosesWwwcAndWaitsForItToSave) {
    REQUIRE_DISPLAY();
    const QString wwwc = setUpProfiles();
    FakeWwwc fake(wwwc);
    ASSERT_TRUE(fake.ready());
    QProcess trelvy;
    start(trelvy, {QStringLiteral("/p"), QStringLiteral("office"), QStringLiteral("/s")});
    ASSERT_TRUE(finish(trelvy));
    EXPECT_EQ(trelvy.exitCode(), 0);
    EXPECT_TRUE(fake.ended());
    // WWWC saved its own values on the way out; ours were written after it had finished.
    EXPECT_EQ(readFile(wwwc), kOfficeProxy);
}

// A WWWC that another user runs is closed for the switch (which file it writes cannot be told
// from here) but never started again by this user, whose program would then run what that user
// controls: /r says so with status 1, and the switch stays made. (The message's text, and
// standard error without a display, are the command line's tests'.)
TEST_F(SwitchE2ETest, RestartNeverStartsAnotherUsersWwwc) {
    REQUIRE_DISPLAY();
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a program as another user";
    const QString wwwc = setUpProfiles();
    // Another user's process that stands where Wine's WWWC would: its first word is wwwc.exe.
    QProcess owner;
    owner.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                 QStringLiteral("--clear-groups"), QStringLiteral("bash"), QStringLiteral("-c"),
                 QStringLiteral("exec -a wwwc.exe sleep 120")});
    ASSERT_TRUE(owner.waitForStarted(10000));
    const QString process = QStringLiteral("/proc/%1/cmdline").arg(owner.processId());
    for (int i = 0; i < 100 && !readFile(process).startsWith("wwwc.exe"); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(readFile(process).startsWith("wwwc.exe")) << "the process did not come up";
    // WWWC's window as Wine names it, owned by that process.
    QProcess window;
    window.start(QStringLiteral(TRELVY_FAKEWWWC),
                 {QStringLiteral("--wine"), QStringLiteral("wwwc.exe"), QStringLiteral("--pid"),
                  QString::number(owner.processId()), QStringLiteral("--ini"), wwwc,
                  QStringLiteral("--save-delay-ms"), QStringLiteral("0")});
    QByteArray output;
    while (!output.contains("ready\n") && window.waitForReadyRead(10000))
        output += window.readAllStandardOutput();
    ASSERT_TRUE(output.contains("ready\n"));
    // A wine that only notes that it was asked to start something.
    const QString started = dir.path(QStringLiteral("wine-started"));
    const QString wine = dir.write(QStringLiteral("bin/wine"),
                                   "#!/bin/sh\necho \"$*\" >>'" + started.toLocal8Bit() + "'\n");
    ASSERT_TRUE(QFile::setPermissions(wine, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ExeGroup | QFile::ExeOther |
                                                QFile::ReadOther));

    QProcess trelvy;
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("PATH"), dir.path(QStringLiteral("bin")) + QLatin1Char(':') +
                                           env.value(QStringLiteral("PATH")));
    trelvy.setProcessEnvironment(env);
    trelvy.start(QStringLiteral(TRELVY_BINARY), {QStringLiteral("/s"), QStringLiteral("/r"),
                                                 QStringLiteral("/p"), QStringLiteral("office")});
    // With a display, the switch's messages are boxes: this one says that WWWC did not start.
    EXPECT_TRUE(answerMessageBox("Return")) << "no message that WWWC did not start";
    ASSERT_TRUE(finish(trelvy, 30000));
    EXPECT_EQ(trelvy.exitCode(), 1);
    EXPECT_TRUE(window.state() == QProcess::NotRunning || window.waitForFinished(5000))
        << "closed for the switch";
    EXPECT_TRUE(readFile(wwwc).contains(kOfficeProxy)) << "the switch stays made";
    QThread::msleep(500);
    EXPECT_FALSE(QFile::exists(started)) << "wine was run: " << readFile(started).constData();
    owner.kill();
    owner.waitForFinished(5000);
}

TEST_F(SwitchE2ETest, RunningWwwcIsClosedOnlyWithTheUsersConsent) {
    REQUIRE_DISPLAY();
    const QString wwwc = setUpProfiles();
    {
        FakeWwwc fake(wwwc);
        ASSERT_TRUE(fake.ready());
        const QByteArray before = readFile(wwwc);
        QProcess trelvy;
        start(trelvy, {QStringLiteral("/p"), QStringLiteral("office")});
        ASSERT_TRUE(answerMessageBox("Escape")) << "No to the question whether to close WWWC";
        ASSERT_TRUE(finish(trelvy));
        EXPECT_EQ(trelvy.exitCode(), 1);
        EXPECT_FALSE(fake.ended(500)) << "WWWC keeps running after No";
        EXPECT_EQ(readFile(wwwc), before);
        EXPECT_FALSE(QFile::exists(iniPath() + QStringLiteral(".lock")));
    }
    FakeWwwc fake(wwwc);
    ASSERT_TRUE(fake.ready());
    QProcess trelvy;
    start(trelvy, {QStringLiteral("/p"), QStringLiteral("office")});
    ASSERT_TRUE(answerMessageBox("Return")) << "Yes is the default button";
    ASSERT_TRUE(finish(trelvy));
    EXPECT_EQ(trelvy.exitCode(), 0);
    EXPECT_TRUE(fake.ended());
    EXPECT_EQ(readFile(wwwc), kOfficeProxy);
}

// A switch that cannot be made leaves WWWC running: the profile and the file are looked for
// before WWWC is closed.
TEST_F(SwitchE2ETest, WwwcIsClosedOnlyForASwitchThatCanBeMade) {
    REQUIRE_DISPLAY();
    const struct {
        const char* what;
        const char* name;
        QByteArray key; // the line of trelvy.ini that starts with it is replaced by line
        QByteArray line;
        bool unwritable = false; // wwwc.ini is there but may not be written
    } cases[] = {
        {"no such profile", "nosuchprofile", QByteArray(), QByteArray()},
        {"no path of wwwc.ini", "office", "WWWC.INI=", "WWWC.INI=\r\n"},
        {"wwwc.ini missing", "office", "WWWC.INI=", "WWWC.INI=/nowhere/wwwc.ini\r\n"},
        // WWWC under Wine reads CP1252 in this locale: a coffee cup cannot reach it.
        {"a value WWWC's code page cannot hold", "office", "pUser=", "pUser=\xE2\x98\x95\r\n"},
        {"wwwc.ini that may not be written", "office", QByteArray(), QByteArray(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString wwwc = setUpProfiles();
        if (!c.key.isEmpty()) {
            QByteArray settings = readFile(iniPath());
            const qsizetype from = settings.indexOf(c.key);
            settings.replace(from, settings.indexOf("\r\n", from) + 2 - from, c.line);
            writeSettings(settings);
        }
        if (c.unwritable) {
            // Read-only for an ordinary user; for root, whom no permission stops, a link that
            // someone else made, which is never written through.
            const QByteArray name = QFile::encodeName(wwwc);
            if (::geteuid() == 0) {
                ASSERT_TRUE(QFile::rename(wwwc, wwwc + QStringLiteral(".real")));
                ASSERT_EQ(::symlink("wwwc.ini.real", name.constData()), 0);
                ASSERT_EQ(::lchown(name.constData(), 65534, 65534), 0);
            } else {
                ASSERT_EQ(::chmod(name.constData(), 0444), 0);
            }
        }
        const QByteArray before = readFile(wwwc);
        FakeWwwc fake(wwwc);
        ASSERT_TRUE(fake.ready());
        QProcess trelvy;
        start(trelvy, {QStringLiteral("/s"), QStringLiteral("/p"), QString::fromLatin1(c.name)});
        ASSERT_TRUE(answerMessageBox("Return")) << "the message why nothing was switched";
        ASSERT_TRUE(finish(trelvy));
        EXPECT_EQ(trelvy.exitCode(), 1);
        EXPECT_FALSE(fake.ended(500)) << "WWWC keeps running";
        EXPECT_EQ(readFile(wwwc), before);
    }
}

// "/p" without a name is a mistake said on standard error, with or without a display, before
// any window or WWWC is looked at.
TEST_F(SwitchE2ETest, ProfileSwitchWithoutANameSaysSo) {
    const QString wwwc = setUpProfiles();
    const QByteArray before = readFile(wwwc);
    const QStringList lines[] = {
        {QStringLiteral("/p")},
        {QStringLiteral("/P")},
        {QStringLiteral("/p"), QStringLiteral("  ")},
        {QStringLiteral("/p"), QStringLiteral("/s")},
        {QStringLiteral("/s"), QStringLiteral("/p")},
    };
    for (const bool display : {false, true}) {
        if (display && !haveDisplay())
            continue;
        for (const QStringList& args : lines) {
            SCOPED_TRACE(
                (args.join(QLatin1Char(' ')) + (display ? " (display)" : "")).toStdString());
            QProcess trelvy;
            start(trelvy, args, display);
            ASSERT_TRUE(finish(trelvy)) << "no window comes up";
            EXPECT_EQ(trelvy.exitCode(), 2);
            EXPECT_TRUE(QString::fromLocal8Bit(trelvy.readAllStandardError())
                            .contains(QStringLiteral("設定名がありません")));
        }
    }
    EXPECT_EQ(readFile(wwwc), before);
}

} // namespace
