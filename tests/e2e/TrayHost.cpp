#include "TrayHost.h"

#include "XUser.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

struct Connection {
    Connection() : c(xcb_connect(nullptr, &screenNumber)) {}
    ~Connection() { xcb_disconnect(c); }
    bool ok() const { return c && !xcb_connection_has_error(c); }
    xcb_screen_t* screen() const {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        return it.data;
    }
    int screenNumber = 0;
    xcb_connection_t* c;
};

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

bool waitFor(int ms, const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QThread::msleep(100);
    }
    return true;
}

} // namespace

TrayHost::~TrayHost() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // The next test starts without a tray unless it starts one.
    waitFor(5000, [] { return !selectionOwned(); });
}

bool TrayHost::installed() {
    return !QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty();
}

bool TrayHost::start() {
    m_process.start(QStringLiteral("trayer"),
                    {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                     QStringLiteral("right"), QStringLiteral("--widthtype"),
                     QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("32"),
                     QStringLiteral("--transparent"), QStringLiteral("false"),
                     QStringLiteral("--tint"), QStringLiteral("0x808080")});
    if (!m_process.waitForStarted(10000))
        return false;
    return waitFor(20000,
                   [this] { return m_process.state() == QProcess::Running && selectionOwned(); });
}

bool TrayHost::selectionOwned() {
    Connection x;
    if (!x.ok())
        return false;
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(x.screenNumber);
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(x.c, xcb_intern_atom(x.c, 0, uint16_t(name.size()), name.data()),
                              nullptr),
        &std::free);
    if (!atom)
        return false;
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(x.c, xcb_get_selection_owner(x.c, atom->atom), nullptr),
        &std::free);
    return owner && owner->owner != XCB_NONE;
}

TrayHost::Window TrayHost::embeddedWindow(qint64 pid, int ms) {
    Window found = 0;
    waitFor(ms, [&] {
        Connection x;
        if (!x.ok())
            return false;
        const xcb_window_t root = x.screen()->root;
        const QList<XUser::Window> windows = XUser(pid).windows();
        for (const XUser::Window window : windows) {
            Reply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(x.c, xcb_query_tree(x.c, xcb_window_t(window)), nullptr),
                &std::free);
            if (tree && tree->parent != root) {
                found = window;
                return true;
            }
        }
        return false;
    });
    return found;
}

int TrayHost::colourfulness(Window window) {
    Connection x;
    if (!x.ok())
        return -1;
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(x.c, xcb_get_geometry(x.c, xcb_window_t(window)), nullptr),
        &std::free);
    if (!geometry || geometry->width == 0 || geometry->height == 0)
        return -1;
    Reply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(x.c,
                            xcb_get_image(x.c, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(window), 0,
                                          0, geometry->width, geometry->height, ~0u),
                            nullptr),
        &std::free);
    // 24 and 32 bit deep pictures alike come four bytes a pixel, blue first.
    if (!image || (image->depth != 24 && image->depth != 32))
        return -1;
    const uint8_t* data = xcb_get_image_data(image.get());
    const int length = xcb_get_image_data_length(image.get());
    int most = 0;
    for (int i = 0; i + 3 < length; i += 4) {
        const int b = data[i], g = data[i + 1], r = data[i + 2];
        most = std::max(most, std::max({r, g, b}) - std::min({r, g, b}));
    }
    return most;
}

bool TrayHost::rightClick(Window icon) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(icon),
                QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("click"),
                QStringLiteral("3")});
    return tool.waitForFinished(5000) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

void TrayHost::useRuntimeFolder(QProcessEnvironment& environment, const QString& folder) {
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
}
