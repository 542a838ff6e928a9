#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The three kinds of data the core passes around, kept apart by type.
namespace core {

// Bytes as a file stores them, in that file's code page; never decoded on the way through.
using Bytes = std::string;
using BytesView = std::string_view;

// Text that a person reads or types: UTF-16, as both front ends hold it (QString, wchar_t).
using Text = std::u16string;
using TextView = std::u16string_view;

// A file's name as the system takes it (bytes on Linux, UTF-16 on Windows).
using Path = std::filesystem::path;

// Text helpers that several rooms need.

// Blanks as a person sees them around a typed name or number: ASCII white space and Unicode's
// space and separator characters, as Qt's trimming took them.
bool isBlank(char16_t c);
// text without blanks at either end.
TextView trimmed(TextView text);
// Appends one character as UTF-16: a surrogate pair beyond U+FFFF.
void appendCodePoint(Text& out, char32_t c);

} // namespace core
