#pragma once

#include <string>
#include <string_view>

// File names as text, the way the Qt front end spelled them before (QDir and QFileInfo), so
// that the paths this room hands back read as they always did.
namespace platform::posix {

// Without "." parts, doubled or trailing slashes, and with each ".." taking back the part before
// it (one with nothing before it stays); "." for a relative path that comes to nothing, "" for
// "".
std::string cleanPath(std::string_view path);

// Whether path is absolute: it starts at the root.
bool isAbsolutePath(std::string_view path);

// name in folder: folder, one trailing slash dropped, a slash, name.
std::string joinPath(std::string_view folder, std::string_view name);

// The folder that path names a file in (all of it when it ends in a slash), made absolute from
// the working folder and cleaned.
std::string absoluteFolderOf(std::string_view path);

// The path with every link and dot resolved, as the system finds it; empty when it leads
// nowhere.
std::string canonicalPath(const std::string& path);

// The value of an environment variable, empty when it is unset.
std::string environmentVariable(const char* name);

// HOME cleaned, or the root when HOME is unset or empty: the home the toolkit reports.
std::string homeFromEnvironment();

} // namespace platform::posix
