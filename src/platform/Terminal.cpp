#include "platform/Terminal.h"

#include "ini/AnsiCodePage.h"
#include "platform/posix/Terminal.h"

namespace platform {

QStringList commandLineArguments(int argc, char** argv) {
    QStringList args;
    for (const core::Text& arg : posix::commandLineArguments(argc, argv, ansiCodePage()))
        args.append(QString(reinterpret_cast<const QChar*>(arg.data()), qsizetype(arg.size())));
    return args;
}

void writeStandardError(const QString& text) {
    posix::writeStandardError(
        core::TextView(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())),
        ansiCodePage());
}

} // namespace platform
