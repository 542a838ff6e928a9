// The engine's reading of an INI file in the lines ini_probe.c prints from the platform's.
#include "core/IniDocument.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

void show(core::BytesView text) {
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
    std::ifstream file(argv[1], std::ios::binary);
    if (!file)
        return 1;
    const core::IniDocument doc{
        core::Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>{})};
    for (const core::Bytes& section : doc.sectionNames()) {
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
            show(doc.value(section, entry.key).value_or(core::Bytes()));
            std::printf("\n");
        }
    }
    return 0;
}
