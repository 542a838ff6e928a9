#include "platform/win32/Win32Autostart.h"

#include "core/Tray.h"

#include <windows.h>

#include <string>

namespace platform::win32 {

namespace {

constexpr wchar_t runKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::wstring valueName() {
    return std::wstring(core::trayAutostartName.begin(), core::trayAutostartName.end());
}

// The program that a Run value's data starts: the quoted path, or the text up to the first
// space as the shell reads an unquoted one.
std::wstring programOf(const std::wstring& command) {
    std::size_t from = command.find_first_not_of(L" \t");
    if (from == std::wstring::npos)
        return {};
    if (command[from] == L'"') {
        const std::size_t end = command.find(L'"', from + 1);
        return end == std::wstring::npos ? std::wstring()
                                         : command.substr(from + 1, end - from - 1);
    }
    const std::size_t end = command.find_first_of(L" \t", from);
    return command.substr(from, end == std::wstring::npos ? end : end - from);
}

} // namespace

core::Text autostartCommand(const core::Path& exe) {
    core::Text command = u"\"";
    for (const wchar_t c : exe.wstring())
        command.push_back(static_cast<char16_t>(c));
    command += u"\" ";
    command += core::trayAutostartArguments;
    return command;
}

bool autostartOn(const core::Path& exe) {
    const std::wstring name = valueName();
    // REG_SZ takes a REG_EXPAND_SZ value too, its variables expanded.
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, runKey, name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr,
                     &size) != ERROR_SUCCESS ||
        size == 0)
        return false;
    std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, runKey, name.c_str(), RRF_RT_REG_SZ, nullptr, data.data(),
                     &size) != ERROR_SUCCESS)
        return false;
    data.resize(wcsnlen(data.c_str(), data.size()));
    // Paths on Windows differ in case alone when they name the same file.
    const std::wstring program = programOf(data);
    const std::wstring own = exe.wstring();
    return !program.empty() &&
           CompareStringOrdinal(program.c_str(), static_cast<int>(program.size()), own.c_str(),
                                static_cast<int>(own.size()), TRUE) == CSTR_EQUAL;
}

bool setAutostart(const core::Path& exe, bool on) {
    const std::wstring name = valueName();
    if (!on) {
        const LSTATUS removed = RegDeleteKeyValueW(HKEY_CURRENT_USER, runKey, name.c_str());
        return removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND;
    }
    const core::Text command = autostartCommand(exe);
    const std::wstring data(command.begin(), command.end());
    return RegSetKeyValueW(HKEY_CURRENT_USER, runKey, name.c_str(), REG_SZ, data.c_str(),
                           static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
}

} // namespace platform::win32
