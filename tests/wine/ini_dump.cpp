// The engine's reading of an INI file in the lines ini_probe.c prints from the platform's.
#include "ini/IniDocument.h"

#include <QFile>

#include <cstdio>

namespace {

void show(QByteArrayView text) {
    std::putchar('"');
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0)
            break; // the platform hands strings over NUL-terminated
        if (c < 32 || c >= 127 || c == '"' || c == '\\')
            std::printf("\\x%02X", c);
        else
            std::putchar(c);
    }
    std::putchar('"');
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const platform::IniDocument doc(file.readAll());
    for (const QByteArray& section : doc.sectionNames()) {
        std::printf("section ");
        show(section);
        std::printf("\n");
        // The platform lists the keys of the entries that have "=", duplicates included.
        for (const auto& entry : doc.sectionEntries(section)) {
            if (!entry.value)
                continue;
            std::printf("  ");
            show(entry.key);
            std::printf(" = ");
            show(doc.value(section, entry.key).value_or(QByteArray()));
            std::printf("\n");
        }
    }
    return 0;
}
