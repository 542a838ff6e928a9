#pragma once

#include "core/TextCase.h"

namespace platform::posix {

// Lower case by the C library's Unicode tables, those of the C.UTF-8 locale whatever the
// user's locale is, so that a name matches the same way in a EUC-JP terminal as in a UTF-8 one.
// Without that locale only ASCII letters change.
class PosixTextCase final : public core::TextCase {
public:
    PosixTextCase();
    ~PosixTextCase() override;
    PosixTextCase(const PosixTextCase&) = delete;
    PosixTextCase& operator=(const PosixTextCase&) = delete;

    char32_t toLower(char32_t c) const override;

private:
    void* m_locale = nullptr; // a locale_t
};

} // namespace platform::posix
