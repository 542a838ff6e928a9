#pragma once

#include "core/Text.h"

#include <initializer_list>

namespace core {

// A message with its markers filled in: %1 is the first argument, %2 the second, and so on up
// to %9; a marker without an argument stays as it is, and no argument is read for markers again.
Text formatMessage(TextView pattern, std::initializer_list<TextView> arguments);

// Text made of ASCII bytes (numbers, code page names) for a message.
Text asciiText(std::string_view ascii);

} // namespace core
