#include "storage/SettingsLocation.h"
#include "support/TempDir.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class SettingsLocationTest : public ::testing::Test {
protected:
    void TearDown() override {
        qunsetenv("XDG_CONFIG_HOME");
        qputenv("HOME", m_home);
    }
    TempDir dir;
    QByteArray m_home = qgetenv("HOME");
};

TEST_F(SettingsLocationTest, PortableFileBesideTheProgramWinsElseTheUsersConfigFolder) {
    const QString exeDir = dir.path(QStringLiteral("bin"));
    QDir().mkpath(exeDir);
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
    EXPECT_EQ(settingsFilePath(exeDir), dir.path(QStringLiteral("bin/trelvy.ini")));
}

} // namespace
