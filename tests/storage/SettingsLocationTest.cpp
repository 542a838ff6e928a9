#include "storage/SettingsLocation.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SettingsLocationTest : public ::testing::Test {
protected:
    void SetUp() override { ::chmod(QFile::encodeName(dir.root()).constData(), 0755); }
    void TearDown() override {
        qunsetenv("XDG_CONFIG_HOME");
        qputenv("HOME", m_home);
    }
    void setMode(const QString& name, mode_t mode) const {
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path(name)).constData(), mode), 0)
            << name.toStdString();
    }
    TempDir dir;
    QByteArray m_home = qgetenv("HOME");
};

TEST_F(SettingsLocationTest, PortableFileBesideTheProgramWinsElseTheUsersConfigFolder) {
    const QString exeDir = dir.path(QStringLiteral("bin"));
    QDir().mkpath(exeDir);
    setMode(QStringLiteral("bin"), 0755);
    qputenv("HOME", dir.path(QStringLiteral("home")).toLocal8Bit());

    qputenv("XDG_CONFIG_HOME", dir.path(QStringLiteral("xdg")).toLocal8Bit());
    EXPECT_EQ(settingsFilePath(exeDir), dir.path(QStringLiteral("xdg/trelvy/trelvy.ini")));

    // A relative or empty XDG_CONFIG_HOME is invalid and falls back to ~/.config.
    for (const char* value : {"relative/config", ""}) {
        qputenv("XDG_CONFIG_HOME", value);
        EXPECT_EQ(settingsFilePath(exeDir),
                  dir.path(QStringLiteral("home/.config/trelvy/trelvy.ini")))
            << value;
    }

    dir.write(QStringLiteral("bin/trelvy.ini"), "[PROFILE]\n");
    setMode(QStringLiteral("bin/trelvy.ini"), 0644);
    EXPECT_EQ(settingsFilePath(exeDir), dir.path(QStringLiteral("bin/trelvy.ini")));
}

// Where HOME says nothing, the home folder is the user database's, never the root folder.
TEST_F(SettingsLocationTest, WithoutHomeTheUserDatabaseNamesTheHomeFolder) {
    const struct passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    const QString expected = QDir::cleanPath(QFile::decodeName(entry->pw_dir));
    for (const bool set : {false, true}) {
        if (set)
            qputenv("HOME", "");
        else
            qunsetenv("HOME");
        EXPECT_EQ(homeFolder(), expected) << "set: " << set;
        EXPECT_EQ(settingsFilePath(QString()),
                  expected + QStringLiteral("/.config/trelvy/trelvy.ini"));
    }
    qputenv("HOME", dir.root().toLocal8Bit());
    EXPECT_EQ(homeFolder(), dir.root());
}

// The file beside the program decides where every setting goes, so it counts only when
// nobody but the user (or root) could have put it there or changed it.
TEST_F(SettingsLocationTest, PortableFileCountsOnlyWhenNobodyElseCouldHaveWrittenIt) {
    constexpr uid_t Nobody = 65534;
    const bool root = ::geteuid() == 0;
    qputenv("XDG_CONFIG_HOME", dir.path(QStringLiteral("xdg")).toLocal8Bit());
    const QString perUser = dir.path(QStringLiteral("xdg/trelvy/trelvy.ini"));
    const struct {
        const char* why;
        mode_t fileMode;
        mode_t folderMode;
        uid_t fileOwner;   // ~0 for the user's own
        uid_t folderOwner; // ~0 for the user's own
        bool trusted;
    } cases[] = {
        {"the user's own, closed", 0644, 0755, uid_t(~0), uid_t(~0), true},
        {"owner-only", 0600, 0700, uid_t(~0), uid_t(~0), true},
        {"group may write the file", 0664, 0755, uid_t(~0), uid_t(~0), false},
        {"others may write the file", 0646, 0755, uid_t(~0), uid_t(~0), false},
        {"group may write the folder", 0644, 0775, uid_t(~0), uid_t(~0), false},
        {"others may write the folder", 0644, 0757, uid_t(~0), uid_t(~0), false},
        {"a sticky folder everybody writes", 0644, 01777, uid_t(~0), uid_t(~0), false},
        {"someone else's file", 0644, 0755, Nobody, uid_t(~0), false},
        {"in someone else's folder", 0644, 0755, uid_t(~0), Nobody, false},
    };
    for (const auto& c : cases) {
        if (!root && (c.fileOwner != uid_t(~0) || c.folderOwner != uid_t(~0)))
            continue; // giving a file away needs root
        const TempDir scratch;
        ::chmod(QFile::encodeName(scratch.root()).constData(), 0755);
        const QString bin = scratch.path(QStringLiteral("bin"));
        QDir().mkpath(bin);
        const QString file = scratch.write(QStringLiteral("bin/trelvy.ini"), "[PROFILE]\n");
        ::chmod(QFile::encodeName(file).constData(), c.fileMode);
        ::chmod(QFile::encodeName(bin).constData(), c.folderMode);
        if (c.fileOwner != uid_t(~0)) {
            ASSERT_EQ(::chown(QFile::encodeName(file).constData(), c.fileOwner, c.fileOwner), 0);
        }
        if (c.folderOwner != uid_t(~0)) {
            ASSERT_EQ(::chown(QFile::encodeName(bin).constData(), c.folderOwner, c.folderOwner), 0);
        }
        EXPECT_EQ(settingsFilePath(bin), c.trusted ? file : perUser) << c.why;
        ::chmod(QFile::encodeName(bin).constData(), 0755);
    }

    // A link beside the program counts only as the file it leads to, and only when the link
    // is the user's own (or root's) as well.
    const QString bin = dir.path(QStringLiteral("bin"));
    QDir().mkpath(bin);
    setMode(QStringLiteral("bin"), 0755);
    const QString real = dir.write(QStringLiteral("real/trelvy.ini"), "[PROFILE]\n");
    setMode(QStringLiteral("real"), 0755);
    setMode(QStringLiteral("real/trelvy.ini"), 0644);
    const QString link = dir.path(QStringLiteral("bin/trelvy.ini"));
    ASSERT_TRUE(QFile::link(real, link));
    EXPECT_EQ(settingsFilePath(bin), link);
    setMode(QStringLiteral("real"), 0777);
    EXPECT_EQ(settingsFilePath(bin), perUser) << "the real file's folder is open to all";
    setMode(QStringLiteral("real"), 0755);
    if (root) {
        ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), Nobody, Nobody), 0);
        EXPECT_EQ(settingsFilePath(bin), perUser) << "someone else's link";
    }
}

// Without the executable's folder the settings are the user's own: never a trelvy.ini that
// happens to lie in the working folder.
TEST_F(SettingsLocationTest, UnknownProgramFolderMeansTheUsersFileNeverTheWorkingFolder) {
    qputenv("XDG_CONFIG_HOME", dir.path(QStringLiteral("xdg")).toLocal8Bit());
    dir.write(QStringLiteral("work/trelvy.ini"), "[PROFILE]\n");
    setMode(QStringLiteral("work"), 0755);
    setMode(QStringLiteral("work/trelvy.ini"), 0644);
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path(QStringLiteral("work"))));
    EXPECT_EQ(settingsFilePath(QString()), dir.path(QStringLiteral("xdg/trelvy/trelvy.ini")));
    QDir::setCurrent(before);
}

// Where /proc is missing, argv[0] names the program when it is a path; a bare name is looked
// up in PATH's absolute folders only.
TEST_F(SettingsLocationTest, ProgramFolderComesFromTheSystemOrArgvZeroNeverTheWorkingFolder) {
    const QString program = dir.write(QStringLiteral("bin/trelvy"), "#!/bin/sh\n");
    setMode(QStringLiteral("bin/trelvy"), 0755);
    dir.write(QStringLiteral("work/trelvy"), "#!/bin/sh\n");
    setMode(QStringLiteral("work/trelvy"), 0755);
    ASSERT_TRUE(QFile::link(program, dir.path(QStringLiteral("linked"))));
    const QString bin = dir.path(QStringLiteral("bin"));
    const QString noProc = dir.path(QStringLiteral("no/proc/self/exe"));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path(QStringLiteral("work"))));
    const QByteArray binPath = QFile::encodeName(bin);
    const struct {
        const char* why;
        QString procLink;
        QByteArray argv0;
        QByteArray path;
        QString folder;
    } cases[] = {
        {"the kernel's link", dir.path(QStringLiteral("linked")), "whatever", "", bin},
        {"absolute argv[0]", noProc, QFile::encodeName(program), "", bin},
        {"a link as argv[0], resolved", noProc, QFile::encodeName(dir.path("linked")), "", bin},
        {"relative with a slash", noProc, "../bin/trelvy", "", bin},
        {"bare name through PATH", noProc, "trelvy", "/nonexistent:" + binPath, bin},
        {"bare name, relative PATH entries skipped", noProc, "trelvy", ":.:work", QString()},
        {"bare name not in PATH", noProc, "trelvy", "/nonexistent", QString()},
        {"no argv[0]", noProc, "", binPath, QString()},
        {"argv[0] that names nothing", noProc, "/nonexistent/trelvy", "", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(executableFolderFrom(c.procLink, c.argv0, c.path), c.folder) << c.why;
    QDir::setCurrent(before);
}

} // namespace
