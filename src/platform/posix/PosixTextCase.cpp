#include "platform/posix/PosixTextCase.h"

#include <locale.h>
#include <wctype.h>

namespace platform::posix {

PosixTextCase::PosixTextCase()
    : m_locale(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {}

PosixTextCase::~PosixTextCase() {
    if (m_locale)
        freelocale(static_cast<locale_t>(m_locale));
}

char32_t PosixTextCase::toLower(char32_t c) const {
    if (!m_locale)
        return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
    return static_cast<char32_t>(
        towlower_l(static_cast<wint_t>(c), static_cast<locale_t>(m_locale)));
}

} // namespace platform::posix
