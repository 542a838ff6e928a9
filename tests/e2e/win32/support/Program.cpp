#include "Program.h"

#include <cwctype>

namespace e2e {

std::wstring quoteArgument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    // Backslashes count only before a quote: there they are doubled, and the quote escaped.
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

namespace {

// The test's own environment with some variables set anew, sorted as Windows keeps it.
std::wstring environmentBlock(const std::vector<std::pair<std::wstring, std::wstring>>& changes) {
    std::vector<std::wstring> entries;
    if (wchar_t* strings = GetEnvironmentStringsW()) {
        for (const wchar_t* entry = strings; *entry; entry += wcslen(entry) + 1)
            entries.emplace_back(entry);
        FreeEnvironmentStringsW(strings);
    }
    const auto sameName = [](const std::wstring& entry, const std::wstring& name) {
        if (entry.size() <= name.size() || entry[name.size()] != L'=')
            return false;
        for (std::size_t i = 0; i < name.size(); ++i) {
            if (std::towupper(entry[i]) != std::towupper(name[i]))
                return false;
        }
        return true;
    };
    for (const auto& [name, value] : changes) {
        std::erase_if(entries, [&](const std::wstring& entry) { return sameName(entry, name); });
        entries.push_back(name + L"=" + value);
    }
    std::wstring block;
    for (const std::wstring& entry : entries)
        block += entry + L'\0';
    return block + L'\0';
}

} // namespace

Program::Program(const std::wstring& exe, const std::vector<std::wstring>& args,
                 const std::wstring& folder,
                 const std::vector<std::pair<std::wstring, std::wstring>>& environment) {
    std::wstring commandLine = quoteArgument(exe);
    for (const std::wstring& arg : args)
        commandLine += L" " + quoteArgument(arg);
    std::wstring block;
    if (!environment.empty())
        block = environmentBlock(environment);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_UNICODE_ENVIRONMENT, block.empty() ? nullptr : block.data(),
                        folder.empty() ? nullptr : folder.c_str(), &startup, &m_info)) {
        m_error = GetLastError();
        m_info = {};
        return;
    }
    // Not WaitForInputIdle: a program that waits for something else before its first message
    // loop (WWWC's close) would hold the test up that long. Callers wait for its windows.
    CloseHandle(m_info.hThread);
    m_info.hThread = nullptr;
}

Program::~Program() {
    if (!m_info.hProcess)
        return;
    if (running()) {
        TerminateProcess(m_info.hProcess, 255);
        WaitForSingleObject(m_info.hProcess, static_cast<DWORD>(kBound.count()));
    }
    CloseHandle(m_info.hProcess);
}

bool Program::running() const {
    return m_info.hProcess && WaitForSingleObject(m_info.hProcess, 100) == WAIT_TIMEOUT;
}

std::optional<DWORD> Program::waitForExit(Millis bound) const {
    if (!m_info.hProcess ||
        WaitForSingleObject(m_info.hProcess, static_cast<DWORD>(bound.count())) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD status = 0;
    if (!GetExitCodeProcess(m_info.hProcess, &status))
        return std::nullopt;
    return status;
}

} // namespace e2e
