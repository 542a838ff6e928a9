#include "platform/WineFiles.h"

#include "ini/AnsiCodePage.h"
#include "platform/posix/WineFiles.h"

#include <QFile>

// The Qt front end's view of Wine's file rules: QString paths in, the POSIX room does the work.
namespace platform {

namespace {

core::Path pathOf(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString textOf(const core::Path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

// Whether the ANSI code page writes character as the one byte ascii.
bool writtenAs(QChar character, char ascii) {
    return toAnsi(QString(character)) == QByteArray(1, ascii);
}

} // namespace

QString findFileIgnoringCase(const QString& path) {
    posix::AsciiLookalikes lookalikes;
    lookalikes.yenSignIsBackslash = path.contains(QChar(0x00A5)) && writtenAs(QChar(0x00A5), '\\');
    lookalikes.overlineIsTilde = path.contains(QChar(0x203E)) && writtenAs(QChar(0x203E), '~');
    return textOf(posix::findFileIgnoringCase(pathOf(path), lookalikes));
}

QString chooserStartFolder(const QString& currentPath) {
    return textOf(posix::chooserStartFolder(pathOf(currentPath)));
}

} // namespace platform
