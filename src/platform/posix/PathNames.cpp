#include "platform/posix/PathNames.h"

#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace platform::posix {

std::string cleanPath(std::string_view path) {
    if (path.empty())
        return {};
    const bool absolute = path.front() == '/';
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            result += '/';
        result += parts[i];
    }
    return result.empty() ? std::string(".") : result;
}

bool isAbsolutePath(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string result(folder);
    if (result.size() > 1 && result.back() == '/')
        result.pop_back();
    if (!result.empty() && result.back() != '/')
        result += '/';
    result += name;
    return result;
}

std::string absoluteFolderOf(std::string_view path) {
    std::string full(path);
    if (!isAbsolutePath(full)) {
        std::vector<char> buffer(4096);
        while (!::getcwd(buffer.data(), buffer.size()) && buffer.size() < (1u << 20))
            buffer.resize(buffer.size() * 2);
        full = joinPath(buffer.data(), full);
    }
    // What follows the last slash is the name, even an empty one ("folder/" names no file).
    const std::string folder = full.substr(0, full.rfind('/'));
    return folder.empty() ? std::string("/") : cleanPath(folder);
}

std::string canonicalPath(const std::string& path) {
    if (path.empty())
        return {};
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return {};
    std::string result(real);
    std::free(real);
    return result;
}

std::string environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string homeFromEnvironment() {
    const std::string home = environmentVariable("HOME");
    return home.empty() ? std::string("/") : cleanPath(home);
}

} // namespace platform::posix
