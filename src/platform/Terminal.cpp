#include "platform/Terminal.h"

#include "ini/AnsiCodePage.h"

#include <cstdio>

namespace platform {

QStringList commandLineArguments(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(fromAnsi(QByteArray(argv[i])));
    return args;
}

void writeStandardError(const QString& text) {
    const QByteArray bytes = toAnsiForDisplay(text) + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace platform
