#include "core/IniView.h"

namespace core {

std::optional<Bytes> IniView::read(BytesView section, BytesView key) const {
    std::optional<Bytes> stored = m_store->readValue(m_path, section, key);
    if (!stored)
        return std::nullopt;
    const std::size_t nul = stored->find('\0');
    if (nul != Bytes::npos)
        stored->resize(nul);
    if (stored->size() > maxValueBytes)
        *stored = m_codePage->truncate(*stored, maxValueBytes);
    if (stored->empty())
        return std::nullopt;
    return stored;
}

Bytes IniView::read(BytesView section, BytesView key, BytesView fallback) const {
    std::optional<Bytes> stored = read(section, key);
    return stored ? std::move(*stored) : Bytes(fallback);
}

Text IniView::readText(BytesView section, BytesView key) const {
    const std::optional<Bytes> stored = read(section, key);
    return stored ? m_codePage->decode(*stored) : Text();
}

} // namespace core
