#include "ui/qt/ToolkitStart.h"

#include "platform/posix/SettingsLocation.h"
#include "platform/posix/TrustedPaths.h"

#include <QApplication>
#include <QDir>
#include <QFile>

// Qt reads this qt.conf, compiled in, before one beside the program, which anybody who can write
// to that folder could have put there to send Qt to plugins of theirs. (Outside any namespace, as
// the resource's own function is.)
static void useOwnQtConf() {
    Q_INIT_RESOURCE(qtconf);
}

namespace {

// Whether the user's own QT_PLUGIN_PATH names folder: then it is theirs to keep.
bool namedByUser(const QString& folder) {
    const QStringList named =
        qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const QString& entry : named) {
        if (QDir(entry).canonicalPath() == folder)
            return true;
    }
    return false;
}

// Qt adds the program's folder to the folders it looks for plugins in while the application
// object is made, and loads the window system's plugin and the style from them before the
// constructor returns, so removing the folder afterwards is too late. A folder that was in the
// list before and was removed from it is taken out again when the object is made; so the folder
// is put into the list first (through QT_PLUGIN_PATH, which Qt reads once, when it first makes
// the list) and removed again.
void leaveOutOfPluginFolders(const QString& folder) {
    const bool set = qEnvironmentVariableIsSet("QT_PLUGIN_PATH");
    const QByteArray userPaths = qgetenv("QT_PLUGIN_PATH");
    qputenv("QT_PLUGIN_PATH", userPaths.isEmpty() ? QFile::encodeName(folder)
                                                  : QFile::encodeName(folder) + ':' + userPaths);
    QCoreApplication::libraryPaths();
    if (set)
        qputenv("QT_PLUGIN_PATH", userPaths);
    else
        qunsetenv("QT_PLUGIN_PATH");
    QCoreApplication::removeLibraryPath(folder);
}

} // namespace

namespace ui::qt {

std::unique_ptr<QApplication> makeApplication(int& argc, char** argv) {
    useOwnQtConf();
    const std::string programFolder =
        platform::posix::executableFolder(argc > 0 ? argv[0] : nullptr).native();
    const QString folder = QDir(QFile::decodeName(programFolder.c_str())).canonicalPath();
    const bool leaveOut = !folder.isEmpty() && !platform::posix::isTrustedFolder(programFolder) &&
                          !namedByUser(folder);
    if (leaveOut)
        leaveOutOfPluginFolders(folder);
    auto application = std::make_unique<QApplication>(argc, argv);
    // Should Qt ever put the folder back in another way, it goes at least before any plugin
    // that is loaded later, image formats among them.
    if (leaveOut && QCoreApplication::libraryPaths().contains(folder))
        QCoreApplication::removeLibraryPath(folder);
    return application;
}

} // namespace ui::qt
