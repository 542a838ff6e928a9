#include "E2E.h"
#include "core/StringTable.h"
#include "ui/qt/QtText.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>

#include <sys/stat.h>
#include <unistd.h>

#include "Version.h"

namespace {

class ShellOptionsE2ETest : public E2E {
protected:
    struct Run {
        int status = -1;
        QByteArray out;
        QByteArray err;
    };
    // Runs the program without a display, as a script in an SSH session would.
    Run run(const QStringList& args) {
        QProcess trelvy;
        start(trelvy, args, false);
        EXPECT_TRUE(finish(trelvy)) << args.join(QLatin1Char(' ')).toStdString();
        return {trelvy.exitCode(), trelvy.readAllStandardOutput(), trelvy.readAllStandardError()};
    }

    // Every file under the scratch folder with its bytes.
    QMap<QString, QByteArray> files() const {
        QMap<QString, QByteArray> found;
        QDirIterator it(dir.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            found.insert(file.fileName(),
                         file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        }
        return found;
    }
};

TEST_F(ShellOptionsE2ETest, OptionsPrintWithoutADisplayAndWriteNothing) {
    setUpProfiles();
    const auto before = files();
    const struct {
        const char* arg;
        QByteArray out;
    } cases[] = {
        {"--version", "trelvy " + QByteArray(version::Full) + "\n"},
        {"--list", "Office\nHome\n"},
        {"--current", {}},
        {"--help", {}},
        {"-h", {}},
    };
    for (const auto& c : cases) {
        const Run r = run({QString::fromLatin1(c.arg)});
        if (c.arg == QByteArrayView("--current")) {
            EXPECT_EQ(r.status, 1) << "wwwc.ini holds neither profile's values";
            EXPECT_EQ(r.out, "");
            continue;
        }
        EXPECT_EQ(r.status, 0) << c.arg;
        EXPECT_EQ(r.err, "") << c.arg;
        if (c.out.isEmpty())
            EXPECT_TRUE(r.out.startsWith("使い方: trelvy [/s] [/r] [/p 設定名]\n")) << c.arg;
        else
            EXPECT_EQ(r.out, c.out) << c.arg;
    }
    EXPECT_EQ(files(), before) << "no position, lock or settings file written";
}

TEST_F(ShellOptionsE2ETest, CurrentNamesTheProfileSwitchedTo) {
    const QString wwwc = setUpProfiles();
    for (const char* name : {"home", "office"}) {
        ASSERT_EQ(run({QStringLiteral("/p"), QString::fromLatin1(name)}).status, 0);
        const auto before = files();
        const Run r = run({QStringLiteral("--current")});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.toLower(), QByteArray(name) + "\n");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(files(), before) << "asking wrote nothing";
    }

    QFile::remove(wwwc);
    const Run missing = run({QStringLiteral("--current")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    // The message as a headless switch shows it.
    const QString error = QString::fromLocal8Bit(missing.err);
    EXPECT_TRUE(error.contains(ui::qt::qtText(core::strings::Str3001))) << error.toStdString();
    EXPECT_TRUE(error.contains(ui::qt::qtText(core::strings::Str3002)));
}

TEST_F(ShellOptionsE2ETest, AnythingElseKeepsTheSwitchGrammar) {
    const QString wwwc = setUpProfiles();
    // A profile may be named like an option; /p still reaches it.
    writeSettings("[PROFILE]\nPROFILE.COUNT=1\nPROFILE.0=Office\nPROFILE.1=--help\n"
                  "WWWC.INI=" +
                  wwwc.toLocal8Bit() + "\n[PROFILE.1]\nProxy=1\npServer=help.proxy\n");
    const Run named = run({QStringLiteral("/p"), QStringLiteral("--help")});
    EXPECT_EQ(named.status, 0);
    EXPECT_EQ(named.out, "");
    EXPECT_TRUE(dir.read(QStringLiteral("wwwc.ini")).contains("pServer=help.proxy\r\n"));

    // Not the whole command line: the main window is asked for, which needs a display.
    for (const QStringList& args : {QStringList{QStringLiteral("--help"), QStringLiteral("x")},
                                    QStringList{QStringLiteral("--list"), QStringLiteral("/s")},
                                    QStringList{QStringLiteral("--VERSION")},
                                    QStringList{QStringLiteral("--current"), QString()}}) {
        const Run r = run(args);
        EXPECT_EQ(r.status, 1) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.contains("display"));
    }
}

// An ordinary user whose trelvy.ini they made unreadable (chmod 000): the command line says
// that it cannot be read and ends with status 2, printing nothing, and writes nothing anywhere.
TEST_F(ShellOptionsE2ETest, SettingsThatCannotBeReadEndWithStatusTwo) {
    const QString wwwc = setUpProfiles();
    const bool root = ::geteuid() == 0;
    if (root) {
        // The program runs as nobody, who must reach the files: the folders are opened to all
        // and the settings are made nobody's.
        ::chmod(QFile::encodeName(dir.root()).constData(), 0755);
        for (const char* name : {"config", "config/trelvy", "config/trelvy/trelvy.ini"})
            ASSERT_EQ(::chown(QFile::encodeName(dir.path(QString::fromLatin1(name))).constData(),
                              65534, 65534),
                      0)
                << name;
    }
    ASSERT_EQ(::chmod(QFile::encodeName(iniPath()).constData(), 0), 0);
    const auto before = files();
    for (const QStringList& args :
         {QStringList{QStringLiteral("--list")}, QStringList{QStringLiteral("--current")},
          QStringList{QStringLiteral("/s"), QStringLiteral("/p"), QStringLiteral("office")}}) {
        const QString line = args.join(QLatin1Char(' '));
        QProcess trelvy;
        trelvy.setProcessEnvironment(environment(false));
        if (root)
            trelvy.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=65534"),
                                                                QStringLiteral("--regid=65534"),
                                                                QStringLiteral("--clear-groups"),
                                                                QStringLiteral(TRELVY_BINARY)} +
                                                        args);
        else
            trelvy.start(QStringLiteral(TRELVY_BINARY), args);
        ASSERT_TRUE(trelvy.waitForStarted(10000)) << line.toStdString();
        ASSERT_TRUE(finish(trelvy)) << line.toStdString();
        EXPECT_EQ(trelvy.exitCode(), 2) << line.toStdString();
        EXPECT_EQ(trelvy.readAllStandardOutput(), "") << line.toStdString();
        const QString error = QString::fromLocal8Bit(trelvy.readAllStandardError());
        EXPECT_TRUE(
            error.contains(ui::qt::qtText(core::strings::Str6003) + QLatin1Char(' ') + iniPath()) ||
            error.contains(ui::qt::qtText(core::strings::Str6003) +
                           ui::qt::qtText(core::strings::CrLf) + iniPath()))
            << line.toStdString() << ": " << error.toStdString();
    }
    ::chmod(QFile::encodeName(iniPath()).constData(), 0600);
    EXPECT_EQ(files(), before) << "nothing written, wwwc.ini included";
    Q_UNUSED(wwwc);
}

} // namespace
