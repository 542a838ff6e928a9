#include "platform/win32/Win32Paths.h"

#include "core/support/TempFolder.h"
#include "platform/win32/support/LockedFolder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

// Where trelvy.ini lives on Windows: beside the program where a trelvy.ini is or can be made,
// else in the user's own folder for the program.
namespace {

using core::Path;

TEST(Win32PathsTest, TrelvyIniStaysBesideTheProgramUnlessItsFolderTakesNoFiles) {
    TempFolder dir;
    const Path program = dir.path("program");
    const Path user = dir.path("user") / L"Marovin For WWWC";
    std::filesystem::create_directories(program);
    const auto userFolder = [&]() -> std::optional<Path> { return user; };
    const auto noUserFolder = []() -> std::optional<Path> { return std::nullopt; };

    EXPECT_EQ(platform::win32::settingsFilePath(program, userFolder), program / L"trelvy.ini")
        << "a folder of the user's";
    EXPECT_TRUE(platform::win32::folderTakesNewFiles(program));
    EXPECT_TRUE(dir.entries("program").empty()) << "the look leaves nothing behind";
    // Windows shows folders such as Documents read-only; that says nothing about writing them.
    ASSERT_TRUE(SetFileAttributesW(program.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(platform::win32::settingsFilePath(program, userFolder), program / L"trelvy.ini")
        << "a folder with the read-only attribute";
    ASSERT_TRUE(SetFileAttributesW(program.c_str(), FILE_ATTRIBUTE_NORMAL));

    {
        const LockedFolder locked(program);
        if (!locked.locked())
            GTEST_SKIP() << "no folder here that this user cannot write";
        EXPECT_FALSE(platform::win32::folderTakesNewFiles(program));
        EXPECT_EQ(platform::win32::settingsFilePath(program, userFolder), user / L"trelvy.ini")
            << "a folder that takes no files";
        EXPECT_EQ(platform::win32::settingsFilePath(program, noUserFolder), program / L"trelvy.ini")
            << "no folder of the user's known";
    }
    dir.write("program/trelvy.ini", "[PROFILE]\r\n");
    const LockedFolder locked(program);
    ASSERT_TRUE(locked.locked());
    EXPECT_EQ(platform::win32::settingsFilePath(program, userFolder), program / L"trelvy.ini")
        << "a trelvy.ini in a folder that takes no files";
}

TEST(Win32PathsTest, TheUsersFolderIsTheProgramsOwnInTheRoamingApplicationData) {
    wchar_t appData[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH), 0u);
    EXPECT_EQ(platform::win32::userSettingsFolder(), Path(appData) / L"Marovin For WWWC");
}

} // namespace
