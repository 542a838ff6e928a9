#pragma once

#include "core/CodePage.h"

#include <iconv.h>
#include <memory>
#include <string>
#include <string_view>

namespace platform::posix {

// A code page converted by the C library's iconv, strictly (no substitute, no transliteration).
// Its two conversion descriptors carry a shift state from call to call, so one converter serves
// one thread at a time.
class IconvConverter final : public core::CodePageConverter {
public:
    // Nothing when iconv knows no such codeset.
    static std::shared_ptr<const IconvConverter> open(const std::string& codeset);
    ~IconvConverter() override;
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    Decoded decode(core::BytesView bytes, core::Text& text, bool resume = false) const override;
    std::size_t encode(core::TextView text, core::Bytes& bytes) const override;

private:
    IconvConverter(iconv_t toCodePage, iconv_t fromCodePage);
    iconv_t toCodePage_;
    iconv_t fromCodePage_;
};

// The code page of a codeset as iconv names it ("CP932", "EUC-JP", "UTF-8"), with CP932 for the
// runs that a UTF-8 file made on Windows holds. A codeset that iconv does not know reads and
// writes as UTF-8.
core::CodePage codePage(std::string codeset);

// "UTF-8" for any name of UTF-8 and for plain ASCII, which is what the C/POSIX locale reports
// and which Qt, and so this program, takes as UTF-8; any other name as it is.
std::string codesetName(std::string_view codeset);

// The code page that trelvy.ini is written in: the codeset of the user's locale (LC_CTYPE from
// the environment), named as codesetName names it. The process's own locale stays untouched.
std::string localeCodeset();

// The ANSI code page that Wine takes for this process's environment, as Wine reads it: LC_ALL,
// else LC_CTYPE, else LANG (the first that is set and not empty); a locale that the C library
// cannot load counts as C.
int wineAnsiCodePage();

// The codeset that WWWC reads wwwc.ini in under Wine: that of wineAnsiCodePage().
std::string wwwcCodeset();

} // namespace platform::posix
