#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>

// A scratch folder for one test, removed with it, and small helpers to lay down files.
class Scratch {
public:
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "trelvy-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("no scratch folder");
        m_root = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        // Folders a test closed are opened again, so that everything in them goes too.
        for (auto it = std::filesystem::recursive_directory_iterator(
                 m_root, std::filesystem::directory_options::skip_permission_denied, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::remove_all(m_root, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::string& root() const { return m_root; }
    std::string path(const std::string& name) const { return m_root + '/' + name; }

    // Writes bytes to name, its folders made on the way; the file's path.
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string file = path(name);
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    std::string mkdir(const std::string& name) const {
        std::filesystem::create_directories(path(name));
        return path(name);
    }
    // A symbolic link name that leads to target (as written).
    bool link(const std::string& target, const std::string& name) const {
        return ::symlink(target.c_str(), path(name).c_str()) == 0;
    }

private:
    std::string m_root;
};

// An environment variable as a test found it, put back when the test ends.
class SavedVariable {
public:
    explicit SavedVariable(const char* name) : m_name(name) {
        if (const char* value = std::getenv(name))
            m_value = value;
    }
    ~SavedVariable() { set(m_value); }
    SavedVariable(const SavedVariable&) = delete;
    SavedVariable& operator=(const SavedVariable&) = delete;

    // Sets the variable, or unsets it for nullopt.
    void set(const std::optional<std::string>& value) const {
        if (value)
            ::setenv(m_name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    std::optional<std::string> m_value;
};

// The working folder as a test found it, put back when the test ends.
class SavedWorkingFolder {
public:
    SavedWorkingFolder() : m_folder(std::filesystem::current_path()) {}
    ~SavedWorkingFolder() {
        std::error_code ignored;
        std::filesystem::current_path(m_folder, ignored);
    }
    SavedWorkingFolder(const SavedWorkingFolder&) = delete;
    SavedWorkingFolder& operator=(const SavedWorkingFolder&) = delete;

private:
    std::filesystem::path m_folder;
};
