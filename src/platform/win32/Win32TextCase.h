#pragma once

#include "core/TextCase.h"

namespace platform::win32 {

// Lower case as the system maps it in the invariant locale, so that a name matches the same way
// whatever the user's language is. Characters beyond 16 bits go to the system as their
// surrogate pair.
class Win32TextCase final : public core::TextCase {
public:
    char32_t toLower(char32_t c) const override;
};

} // namespace platform::win32
