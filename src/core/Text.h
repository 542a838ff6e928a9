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

} // namespace core
