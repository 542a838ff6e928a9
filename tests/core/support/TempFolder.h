#pragma once

#include "core/Text.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

// A scratch folder for one test, with small helpers to lay down and read back files. Gone with
// everything in it when the test ends, whatever permissions the test left on it.
class TempFolder {
public:
    TempFolder() {
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_root = std::filesystem::temp_directory_path() /
                     ("trelvy-test-" + std::to_string(random()));
            if (std::filesystem::create_directory(m_root)) {
                std::filesystem::permissions(m_root, std::filesystem::perms::owner_all);
                return;
            }
        }
        throw std::runtime_error("no temporary folder");
    }
    ~TempFolder() {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root, ignored)) {
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::remove_all(m_root, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const core::Path& root() const { return m_root; }
    core::Path path(const std::string& name) const { return m_root / name; }

    // Writes bytes as the file name (folders made as needed) and returns its path.
    core::Path write(const std::string& name, const core::Bytes& bytes) const {
        const core::Path file = path(name);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        return file;
    }
    core::Bytes read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return core::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
    }
    // Names in a folder, hidden ones included, sorted.
    std::vector<std::string> entries(const std::string& folder = {}) const {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry :
             std::filesystem::directory_iterator(folder.empty() ? m_root : path(folder), ignored))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    core::Path m_root;
};
