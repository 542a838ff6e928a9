#include "platform/win32/Win32Autostart.h"

#include "core/Tray.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

// The icon's start at logon: the user's Run value, and whether it is this copy's.
namespace {

constexpr wchar_t runKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::wstring valueName(core::trayAutostartName.begin(), core::trayAutostartName.end());

std::optional<std::wstring> runValue() {
    wchar_t data[1024];
    DWORD size = sizeof data;
    if (RegGetValueW(HKEY_CURRENT_USER, runKey, valueName.c_str(), RRF_RT_REG_SZ, nullptr, data,
                     &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(data);
}

void setValue(DWORD type, const std::wstring& data) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, runKey, valueName.c_str(), type, data.c_str(),
                              static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

class Win32AutostartTest : public ::testing::Test {
protected:
    void TearDown() override { RegDeleteKeyValueW(HKEY_CURRENT_USER, runKey, valueName.c_str()); }
};

TEST_F(Win32AutostartTest, OnlyAValueThatStartsThisExecutableCounts) {
    const core::Path exe = L"C:\\Tools\\Marovin For WWWC\\trelvy.exe";
    SetEnvironmentVariableW(L"TRELVY_AUTOSTART_TEST", L"C:\\Tools");
    const struct {
        const char* what;
        DWORD type;
        std::wstring data;
        bool on;
    } cases[] = {
        {"as written", REG_SZ, L"\"C:\\Tools\\Marovin For WWWC\\trelvy.exe\" --tray", true},
        {"another case", REG_SZ, L"\"c:\\tools\\MAROVIN for wwwc\\TRELVY.EXE\" --tray", true},
        {"expanded", REG_EXPAND_SZ,
         L"\"%TRELVY_AUTOSTART_TEST%\\Marovin For WWWC\\trelvy.exe\" --tray", true},
        {"another copy", REG_SZ, L"\"C:\\Elsewhere\\trelvy.exe\" --tray", false},
        {"a longer name", REG_SZ, L"\"C:\\Tools\\Marovin For WWWC\\trelvy.exe2\" --tray", false},
        {"unquoted, cut at the blank", REG_SZ, L"C:\\Tools\\Marovin For WWWC\\trelvy.exe --tray",
         false},
        {"no closing quote", REG_SZ, L"\"C:\\Tools\\Marovin For WWWC\\trelvy.exe --tray", false},
        {"empty", REG_SZ, L"", false},
    };
    EXPECT_FALSE(platform::win32::autostartOn(exe)) << "no value";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(setValue(c.type, c.data));
        EXPECT_EQ(platform::win32::autostartOn(exe), c.on);
    }
    // A path without blanks needs no quotes.
    ASSERT_NO_FATAL_FAILURE(setValue(REG_SZ, L"C:\\Tools\\trelvy.exe --tray"));
    EXPECT_TRUE(platform::win32::autostartOn(L"C:\\Tools\\trelvy.exe"));
}

TEST_F(Win32AutostartTest, CheckedWritesTheValueAndUncheckedRemovesIt) {
    const core::Path exe = L"C:\\Program Files\\Marovin For WWWC\\trelvy.exe";
    ASSERT_TRUE(platform::win32::setAutostart(exe, true));
    EXPECT_EQ(runValue(), L"\"C:\\Program Files\\Marovin For WWWC\\trelvy.exe\" --tray");
    EXPECT_TRUE(platform::win32::autostartOn(exe));
    ASSERT_TRUE(platform::win32::setAutostart(exe, false));
    EXPECT_EQ(runValue(), std::nullopt);
    EXPECT_TRUE(platform::win32::setAutostart(exe, false)) << "nothing to remove";
}

} // namespace
