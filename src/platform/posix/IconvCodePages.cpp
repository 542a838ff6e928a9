#include "platform/posix/IconvCodePages.h"

#include "core/WineCodePage.h"

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

namespace platform::posix {

namespace {

// Text goes to iconv as UTF-16 in the machine's byte order, without a byte-order mark.
constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

const iconv_t kNone = iconv_t(-1);

} // namespace

std::shared_ptr<const IconvConverter> IconvConverter::open(const std::string& codeset) {
    const iconv_t to = iconv_open(codeset.c_str(), kUtf16);
    const iconv_t from = iconv_open(kUtf16, codeset.c_str());
    if (to == kNone || from == kNone) {
        if (to != kNone)
            iconv_close(to);
        if (from != kNone)
            iconv_close(from);
        return nullptr;
    }
    return std::shared_ptr<const IconvConverter>(new IconvConverter(to, from));
}

IconvConverter::IconvConverter(iconv_t toCodePage, iconv_t fromCodePage)
    : toCodePage_(toCodePage), fromCodePage_(fromCodePage) {}

IconvConverter::~IconvConverter() {
    iconv_close(toCodePage_);
    iconv_close(fromCodePage_);
}

IconvConverter::Decoded IconvConverter::decode(core::BytesView bytes, core::Text& text,
                                               bool resume) const {
    if (!resume)
        iconv(fromCodePage_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char16_t buffer[2048];
    for (;;) {
        char* out = reinterpret_cast<char*>(buffer);
        size_t outLeft = sizeof buffer;
        // The last call, with no input, ends a shift state and gives what the converter held.
        const bool flushing = inLeft == 0;
        const size_t result = flushing ? iconv(fromCodePage_, nullptr, nullptr, &out, &outLeft)
                                       : iconv(fromCodePage_, &in, &inLeft, &out, &outLeft);
        const int error = errno;
        // iconv writes whole characters only, so a surrogate pair is never split here.
        text.append(buffer, size_t(reinterpret_cast<char16_t*>(out) - buffer));
        if (result != size_t(-1)) {
            if (flushing)
                return {bytes.size(), false};
            continue;
        }
        if (error == E2BIG)
            continue;
        if (flushing)
            return {bytes.size(), false};
        return {size_t(in - bytes.data()), error == EINVAL};
    }
}

std::size_t IconvConverter::encode(core::TextView text, core::Bytes& bytes) const {
    iconv(toCodePage_, nullptr, nullptr, nullptr, nullptr);
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text.data()));
    size_t inLeft = text.size() * sizeof(char16_t);
    std::size_t read = text.size();
    char buffer[4096];
    for (;;) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        // Every call ends in the initial shift state, even one that stops early.
        const bool flushing = inLeft == 0;
        const size_t result = flushing ? iconv(toCodePage_, nullptr, nullptr, &out, &outLeft)
                                       : iconv(toCodePage_, &in, &inLeft, &out, &outLeft);
        const int error = errno;
        bytes.append(buffer, size_t(out - buffer));
        if (result != size_t(-1)) {
            if (flushing)
                break;
            continue;
        }
        if (error == E2BIG)
            continue;
        if (flushing)
            break;
        // A character the code page cannot hold (EILSEQ), or half a surrogate pair at the end
        // (EINVAL): stop before it.
        read = std::size_t(in - reinterpret_cast<const char*>(text.data())) / sizeof(char16_t);
        inLeft = 0;
    }
    return read;
}

core::CodePage codePage(std::string codeset) {
    // UTF-8 is converted by the rule itself; CP932 is wanted by every code page for its runs.
    std::shared_ptr<const IconvConverter> converter;
    if (codeset != "UTF-8")
        converter = IconvConverter::open(codeset);
    return core::CodePage(std::move(codeset), std::move(converter), IconvConverter::open("CP932"));
}

std::string codesetName(std::string_view codeset) {
    std::string upper(codeset);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    // Plain ASCII is what the C/POSIX locale reports; Qt treats it as UTF-8 and so do we.
    if (upper.empty() || upper == "UTF-8" || upper == "UTF8" || upper == "ANSI_X3.4-1968" ||
        upper == "ASCII" || upper == "US-ASCII")
        return "UTF-8";
    return std::string(codeset);
}

// Asks for the locale's codeset through a private locale object, so that the process-wide
// locale that the front end has set up stays untouched.
std::string localeCodeset() {
    const locale_t loc = newlocale(LC_CTYPE_MASK, "", locale_t(nullptr));
    if (loc == locale_t(nullptr))
        return "UTF-8";
    const std::string name = codesetName(nl_langinfo_l(CODESET, loc));
    freelocale(loc);
    return name;
}

int wineAnsiCodePage() {
    constexpr int kC = 1252; // Wine's code page for the C locale
    std::string name;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            name = value;
            break;
        }
    }
    if (name.empty())
        return kC;
    // Wine sets the locale from the environment; one the C library cannot load leaves it at C.
    const locale_t loc = newlocale(LC_CTYPE_MASK, name.c_str(), locale_t(nullptr));
    if (loc == locale_t(nullptr))
        return kC;
    freelocale(loc);
    return core::wineAnsiCodePage(name);
}

std::string wwwcCodeset() {
    return core::codesetOfCodePage(wineAnsiCodePage());
}

} // namespace platform::posix
