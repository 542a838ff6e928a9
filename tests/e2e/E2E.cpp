#include "E2E.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

QString runTool(const QStringList& args) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), args);
    tool.waitForFinished(5000);
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

} // namespace

void E2E::SetUp() {
    dir.write(QStringLiteral("config/trelvy/.keep"), {});
}

QString E2E::setUpProfiles() {
    const QString wwwc = dir.write(QStringLiteral("wwwc.ini"),
                                   "; WWWC\r\n[Main]\r\nInterval=30\r\n[PROXY]\r\nProxy=0\r\n"
                                   "pServer=\r\n[Other]\r\nx=1\r\n");
    writeSettings("[PROFILE]\r\nPROFILE.COUNT=1\r\nPROFILE.0=Office\r\nPROFILE.1=Home\r\n"
                  "WWWC.INI=" +
                  wwwc.toLocal8Bit() +
                  "\r\n[PROFILE.0]\r\nProxy=1\r\npServer=proxy.office\r\npPort=8080\r\n"
                  "pNoCache=1\r\npUsePass=1\r\npUser=taro\r\npPass=himitsu\r\n"
                  "[PROFILE.1]\r\nProxy=0\r\npServer=\r\npPort=0\r\npNoCache=0\r\n"
                  "pUsePass=0\r\npUser=\r\npPass=\r\n");
    return wwwc;
}

QProcessEnvironment E2E::environment(bool display) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path(QStringLiteral("config")));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (!display)
        env.remove(QStringLiteral("DISPLAY"));
    return env;
}

void E2E::start(QProcess& process, const QStringList& args, bool display) {
    process.setProcessEnvironment(environment(display));
    process.start(QStringLiteral(TRELVY_BINARY), args);
    ASSERT_TRUE(process.waitForStarted(10000));
}

bool E2E::finish(QProcess& process, int ms) {
    if (process.state() == QProcess::NotRunning)
        return true;
    if (process.waitForFinished(ms))
        return true;
    process.kill();
    process.waitForFinished(5000);
    return false;
}

bool E2E::answerMessageBox(const char* key, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        const QString ids =
            runTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--name"), QStringLiteral("^Marovin For WWWC$")});
        if (!ids.isEmpty()) {
            const QString id = ids.split(QLatin1Char('\n')).first();
            QThread::msleep(300); // let the box take its default button before the key arrives
            runTool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
            runTool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                     QString::fromLatin1(key)});
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}
