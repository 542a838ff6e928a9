#include "XUser.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

namespace {

struct ToolResult {
    bool ok = false;
    QString output;
};

// One xdotool call; a call that hangs (a focus that never arrives) is ended, not waited for.
ToolResult xdotool(const QStringList& args, int ms = 5000) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), args);
    if (!tool.waitForStarted(ms))
        return {};
    if (!tool.waitForFinished(ms)) {
        tool.kill();
        tool.waitForFinished(1000);
        return {};
    }
    return {tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0,
            QString::fromUtf8(tool.readAllStandardOutput()).trimmed()};
}

QString windowArg(XUser::Window window) {
    return QString::number(window);
}

template <typename Found> auto poll(int ms, Found found) -> decltype(found()) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (auto result = found())
            return result;
        if (timer.elapsed() > ms)
            return {};
        QThread::msleep(100);
    }
}

} // namespace

QList<XUser::Window> XUser::visibleWindows(const QString& title) const {
    QStringList args = {QStringLiteral("search"), QStringLiteral("--all"),
                        QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                        QString::number(m_pid)};
    if (!title.isNull())
        args << QStringLiteral("--name")
             << QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$');
    QList<Window> windows;
    // xdotool exits 1 when nothing matches: an empty list, not an error.
    const ToolResult result = xdotool(args);
    for (const QString& line : result.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        windows.append(line.toULong());
    return windows;
}

XUser::Window XUser::waitForWindow(const QString& title, int ms) const {
    const Window window = poll(ms, [&]() -> Window {
        const QList<Window> windows = visibleWindows(title);
        return windows.isEmpty() ? 0 : windows.first();
    });
    // A window just mapped may not have laid itself out or taken its first paint.
    if (window)
        QThread::msleep(250);
    return window;
}

XUser::Window XUser::waitForOtherWindow(const QList<Window>& known, int ms) const {
    const Window window = poll(ms, [&]() -> Window {
        for (const Window candidate : visibleWindows(QString())) {
            if (!known.contains(candidate))
                return candidate;
        }
        return 0;
    });
    if (window)
        QThread::msleep(250);
    return window;
}

bool XUser::waitUntilGone(Window window, int ms) const {
    return poll(ms, [&] { return !visibleWindows(QString()).contains(window); });
}

int XUser::countWindows(const QString& title) const {
    return static_cast<int>(visibleWindows(title).size());
}

QRect XUser::geometry(Window window) const {
    const ToolResult result = xdotool(
        {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), windowArg(window)});
    QRect rect;
    for (const QString& line : result.output.split(QLatin1Char('\n'))) {
        const int value = line.section(QLatin1Char('='), 1).toInt();
        if (line.startsWith(QLatin1String("X=")))
            rect.moveLeft(value);
        else if (line.startsWith(QLatin1String("Y=")))
            rect.moveTop(value);
        else if (line.startsWith(QLatin1String("WIDTH=")))
            rect.setWidth(value);
        else if (line.startsWith(QLatin1String("HEIGHT=")))
            rect.setHeight(value);
    }
    return rect;
}

bool XUser::focus(Window window) const {
    return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), windowArg(window)}).ok;
}

bool XUser::keys(Window window, const QStringList& keys) const {
    return focus(window) && keysToGrab(keys);
}

bool XUser::keysToGrab(const QStringList& keys) const {
    return xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                               QStringLiteral("--delay"), QStringLiteral("60")} +
                   keys)
        .ok;
}

bool XUser::type(Window window, const QString& text) const {
    return focus(window) &&
           xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text},
                   15000)
               .ok;
}

bool XUser::click(Window window, QPoint pixel) const {
    const bool clicked =
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), windowArg(window),
                 QString::number(pixel.x()), QString::number(pixel.y()), QStringLiteral("click"),
                 QStringLiteral("1")})
            .ok;
    // The press and release reach the program before any later key, but a control that opens
    // or moves something on a click is given a moment to do it.
    QThread::msleep(100);
    return clicked;
}

bool XUser::doubleClick(Window window, QPoint pixel) const {
    // 80 ms between the clicks: well inside any double-click time.
    const bool clicked =
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), windowArg(window),
                 QString::number(pixel.x()), QString::number(pixel.y()), QStringLiteral("click"),
                 QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                 QStringLiteral("80"), QStringLiteral("1")})
            .ok;
    QThread::msleep(100);
    return clicked;
}

void XUser::screenshot(const QString& path) {
    QProcess import;
    import.start(QStringLiteral("import"),
                 {QStringLiteral("-window"), QStringLiteral("root"), path});
    if (import.waitForStarted(5000) && !import.waitForFinished(10000))
        import.kill();
    import.waitForFinished(1000);
}
