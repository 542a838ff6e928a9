#pragma once

#include "support/TempDir.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// Starts build/trelvy with its settings in a scratch folder, as a new user would.
class E2E : public ::testing::Test {
protected:
    void SetUp() override;

    QString iniPath() const { return dir.path(QStringLiteral("config/trelvy/trelvy.ini")); }
    void writeSettings(const QByteArray& text) {
        dir.write(QStringLiteral("config/trelvy/trelvy.ini"), text);
    }

    // A settings file with the profiles Office and Home, pointing at a fresh wwwc.ini.
    QString setUpProfiles();

    // The environment of a user session on the test X server (or without any display).
    QProcessEnvironment environment(bool display = true) const;

    void start(QProcess& process, const QStringList& args, bool display = true);
    // Waits for the program to end; false when it did not end in time.
    static bool finish(QProcess& process, int ms = 20000);

    // Presses a key in the first message box the program shows; false when none appeared
    // within ms.
    static bool answerMessageBox(const char* key, int ms = 15000);

    static bool haveDisplay() { return !qEnvironmentVariableIsEmpty("DISPLAY"); }

    TempDir dir;
};

#define REQUIRE_DISPLAY()                                                                          \
    if (!haveDisplay())                                                                            \
    GTEST_SKIP() << "needs an X server (run under xvfb-run)"
