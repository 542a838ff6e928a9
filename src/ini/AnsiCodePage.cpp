#include "ini/AnsiCodePage.h"

#include "core/WineCodePage.h"
#include "platform/posix/IconvCodePages.h"

#include <map>
#include <string>

namespace platform {

namespace {

QByteArray g_forced;     // the codeset a test fixed, empty for the locale's
QByteArray g_forcedWwwc; // the same for wwwc.ini

QByteArray forcedName(const QByteArray& codeset) {
    return codeset.isEmpty() ? codeset
                             : QByteArray::fromStdString(posix::codesetName(codeset.toStdString()));
}

core::TextView textOf(const QString& text) {
    return core::TextView(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

core::BytesView bytesOf(const QByteArray& bytes) {
    return core::BytesView(bytes.constData(), size_t(bytes.size()));
}

QString toQString(const core::Text& text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

QByteArray toQByteArray(const core::Bytes& bytes) {
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

const core::CodePage& codePageOf(const QByteArray& codeset) {
    // A run uses two or three code pages (trelvy.ini's, wwwc.ini's, a test's few more); like
    // the converters themselves, the cache is for one thread.
    static std::map<std::string, core::CodePage> pages;
    const std::string name = codeset.toStdString();
    auto found = pages.find(name);
    if (found == pages.end())
        found = pages.emplace(name, posix::codePage(name)).first;
    return found->second;
}

const core::CodePage& ansiCodePage() {
    return codePageOf(ansiCodeset());
}

QByteArray ansiCodeset() {
    if (!g_forced.isEmpty())
        return g_forced;
    static const QByteArray fromLocale = QByteArray::fromStdString(posix::localeCodeset());
    return fromLocale;
}

void setAnsiCodesetForTesting(const QByteArray& codeset) {
    g_forced = forcedName(codeset);
}

QByteArray wwwcCodeset() {
    if (!g_forcedWwwc.isEmpty())
        return g_forcedWwwc;
#ifdef _WIN32
    // WWWC and this program read the same system code page.
    return ansiCodeset();
#else
    static const QByteArray underWine = QByteArray::fromStdString(posix::wwwcCodeset());
    return underWine;
#endif
}

void setWwwcCodesetForTesting(const QByteArray& codeset) {
    g_forcedWwwc = forcedName(codeset);
}

int wineAnsiCodePage(const QByteArray& localeName) {
    return core::wineAnsiCodePage(bytesOf(localeName));
}

int wineAnsiCodePage() {
    return posix::wineAnsiCodePage();
}

QByteArray codesetOfCodePage(int codePage) {
    return QByteArray::fromStdString(core::codesetOfCodePage(codePage));
}

std::optional<QByteArray> encodeAnsi(const QString& text, const QByteArray& codeset) {
    const std::optional<core::Bytes> bytes = codePageOf(codeset).encode(textOf(text));
    if (!bytes)
        return std::nullopt;
    return toQByteArray(*bytes);
}

QString decodeAnsi(const QByteArray& bytes, const QByteArray& codeset) {
    return toQString(codePageOf(codeset).decode(bytesOf(bytes)));
}

std::optional<QByteArray> toAnsi(const QString& text) {
    return encodeAnsi(text, ansiCodeset());
}

QByteArray toAnsiForDisplay(const QString& text) {
    return toQByteArray(ansiCodePage().encodeForDisplay(textOf(text)));
}

QString fromAnsi(const QByteArray& bytes) {
    return decodeAnsi(bytes, ansiCodeset());
}

QByteArray truncateAnsi(const QByteArray& bytes, qsizetype maxBytes) {
    return truncateAnsi(bytes, maxBytes, ansiCodeset());
}

QByteArray truncateAnsi(const QByteArray& bytes, qsizetype maxBytes, const QByteArray& codeset) {
    if (maxBytes <= 0)
        return {};
    return toQByteArray(codePageOf(codeset).truncate(bytesOf(bytes), size_t(maxBytes)));
}

} // namespace platform
