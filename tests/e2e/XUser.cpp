#include "XUser.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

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
    if (!poll(ms, [&] { return !visibleWindows(QString()).contains(window); }))
        return false;
    return settle(ms);
}

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr),
        &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

// The window manager's ping (_NET_WM_PING), which the program sends back to the root window
// from its event loop. The loop of a dialog reads no more from the X server once the dialog
// has closed, so the answer comes only after the code that follows the dialog has run.
bool XUser::settle(int ms) const {
    const QList<Window> windows = visibleWindows(QString());
    if (windows.isEmpty())
        return true;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    xcb_connection_t* const c = connection.get();
    if (xcb_connection_has_error(c))
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The answer goes to whoever watches the root window's structure.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t ping = atom(c, "_NET_WM_PING");
    // Each ping carries a number of its own, so that its answer is told from an earlier one's.
    static uint32_t pings = 0;
    const uint32_t stamp = ++pings;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(windows.first());
    event.type = atom(c, "WM_PROTOCOLS");
    event.data.data32[0] = ping;
    event.data.data32[1] = stamp;
    event.data.data32[2] = event.window;
    xcb_send_event(c, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms && !xcb_connection_has_error(c)) {
        while (const std::unique_ptr<xcb_generic_event_t, decltype(&free)> next{
            xcb_poll_for_event(c), &free}) {
            const auto* answer = reinterpret_cast<const xcb_client_message_event_t*>(next.get());
            if ((next->response_type & 0x7f) == XCB_CLIENT_MESSAGE && answer->window == root &&
                answer->data.data32[0] == ping && answer->data.data32[1] == stamp)
                return true;
        }
        QThread::msleep(5);
    }
    return false;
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
