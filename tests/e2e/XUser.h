#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

// A user at the X server's keyboard and mouse, acting on the windows of one process through
// xdotool. There is no window manager on the test server: nothing gives a window the focus
// when another one closes, so every key goes to a window focused explicitly first.
class XUser {
public:
    using Window = unsigned long;

    explicit XUser(qint64 pid) : m_pid(pid) {}

    // The first visible window of the process with exactly this title, once it appears; 0 when
    // none did within the time.
    Window waitForWindow(const QString& title, int ms = 15000) const;
    // A visible window of the process that is none of the known ones (a pop-up menu or list).
    Window waitForOtherWindow(const QList<Window>& known, int ms = 15000) const;
    // Whether the window has gone, and the program has then run what followed (the code after
    // a dialog's exec()), within the time.
    bool waitUntilGone(Window window, int ms = 15000) const;
    // Whether the program has come back to its event loop and read all that the X server had
    // for it so far, within the time.
    bool settle(int ms = 15000) const;
    // Every visible window of the process.
    QList<Window> windows() const { return visibleWindows(QString()); }
    // How many visible windows of the process carry this title.
    int countWindows(const QString& title) const;

    QRect geometry(Window window) const;
    bool focus(Window window) const;
    // Focuses the window, then presses each key (xdotool names: "alt+s", "Return").
    bool keys(Window window, const QStringList& keys) const;
    // Types text into the focused control of the window.
    bool type(Window window, const QString& text) const;
    // Clicks the left button at a point of the window's client area, in pixels.
    bool click(Window window, QPoint pixel) const;
    // Clicks twice, as a double click, at a point given in the window's pixels: what lies
    // there on screen (another window too) receives the clicks.
    bool doubleClick(Window window, QPoint pixel) const;
    // Presses keys with no window focused: a pop-up that grabs the keyboard receives them.
    bool keysToGrab(const QStringList& keys) const;

    // A picture of the whole screen, for finding where a failed run stopped.
    static void screenshot(const QString& path);

private:
    QList<Window> visibleWindows(const QString& title) const;

    qint64 m_pid;
};
