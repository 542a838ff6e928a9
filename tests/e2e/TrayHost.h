#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// A real XEmbed notification area on the test X server: Debian's trayer, a panel that holds
// the icons of the system tray protocol and nothing else.
class TrayHost {
public:
    using Window = unsigned long;

    TrayHost() = default;
    ~TrayHost();
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

    static bool installed();
    // Starts it and waits until it owns the screen's tray selection.
    bool start();

    // Whether some program owns the tray selection of the first screen.
    static bool selectionOwned();
    // The window of process pid that a tray took in (a window whose parent is not the root,
    // mapped); 0 when none did within the time.
    static Window embeddedWindow(qint64 pid, int ms = 20000);
    // How colourful the window looks: the largest difference between a pixel's strongest and
    // weakest colour; -1 when its picture cannot be had.
    static int colourfulness(Window window);

    // Clicks the right button on an icon: its menu opens.
    static bool rightClick(Window icon);
    // The environment a --tray of the test runs in: its one-copy lock in a runtime folder of
    // the test's own, so that an icon the user runs meanwhile plays no part.
    static void useRuntimeFolder(QProcessEnvironment& environment, const QString& folder);

private:
    QProcess m_process;
};
