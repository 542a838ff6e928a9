#pragma once

#include "core/Text.h"

namespace core {

// A file's name as a person reads it in a message: on Windows the name itself, elsewhere its
// bytes read as UTF-8, where a byte that does not decode shows as U+FFFD. Never for finding
// the file again.
Text pathText(const Path& path);

} // namespace core
