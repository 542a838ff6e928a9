#pragma once

#include "core/CodePage.h"
#include "core/IniStore.h"
#include "core/Text.h"

#include <optional>

namespace core {

// The program's view of one INI file: where it is, the code page its texts are in, and what a
// read hands over. A read gets what the profile functions leave in the program's buffer of 1024
// bytes: the value up to its first NUL, at most 1023 bytes, cut at a character boundary.
class IniView {
public:
    static constexpr std::size_t maxValueBytes = 1023;

    IniView(IniStore& store, Path path, const CodePage& codePage)
        : m_store(&store), m_path(std::move(path)), m_codePage(&codePage) {}

    IniStore& store() const { return *m_store; }
    const Path& path() const { return m_path; }
    const CodePage& codePage() const { return *m_codePage; }

    // Nothing for a missing file, section or key, and for an empty value.
    std::optional<Bytes> read(BytesView section, BytesView key) const;
    // The stored bytes, or fallback where read gives nothing.
    Bytes read(BytesView section, BytesView key, BytesView fallback) const;
    // The value as a person reads it; empty where read gives nothing.
    Text readText(BytesView section, BytesView key) const;

private:
    IniStore* m_store;
    Path m_path;
    const CodePage* m_codePage;
};

} // namespace core
