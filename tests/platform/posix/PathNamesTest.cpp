#include "platform/posix/PathNames.h"

#include "Scratch.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Paths come back spelled as the toolkit spelled them before (its cleanPath, its folder of a
// file, its file in a folder), so that a path shown or stored reads as it always did.
TEST(PathNamesTest, SpellsPathsAsTheToolkitDid) {
    const struct {
        const char* path;
        const char* cleaned;
    } cleanings[] = {
        {"", ""},           {".", "."},          {"a/..", "."},
        {"//x//", "/x"},    {"/a/./b/", "/a/b"}, {"../a", "../a"},
        {"/../a", "/../a"}, {"/..", "/.."},      {"a/b/../../..", ".."},
        {"/", "/"},
    };
    for (const auto& c : cleanings)
        EXPECT_EQ(platform::posix::cleanPath(c.path), c.cleaned) << c.path;

    const struct {
        const char* folder;
        const char* joined;
    } joinings[] = {{"/a/", "/a/b"}, {"/", "/b"}, {"/a//", "/a/b"}, {"a", "a/b"}};
    for (const auto& c : joinings)
        EXPECT_EQ(platform::posix::joinPath(c.folder, "b"), c.joined) << c.folder;

    const struct {
        const char* path;
        const char* folder;
    } folders[] = {{"/a/b/../c", "/a"}, {"/a//b/", "/a/b"}, {"/wwwc.exe", "/"}, {"/a/b", "/a"}};
    for (const auto& c : folders)
        EXPECT_EQ(platform::posix::absoluteFolderOf(c.path), c.folder) << c.path;

    Scratch dir;
    const SavedWorkingFolder before;
    ASSERT_EQ(::chdir(dir.root().c_str()), 0);
    const std::string here = std::filesystem::current_path().string();
    EXPECT_EQ(platform::posix::absoluteFolderOf("sub/file"), here + "/sub");
    EXPECT_EQ(platform::posix::absoluteFolderOf("file"), here);
}

TEST(PathNamesTest, HomeAsTheToolkitReportedIt) {
    const SavedVariable home("HOME");
    const struct {
        const char* value; // nullptr: unset
        const char* expected;
    } cases[] = {{"/x//y/", "/x/y"}, {"", "/"}, {nullptr, "/"}, {"/home/taro", "/home/taro"}};
    for (const auto& c : cases) {
        home.set(c.value ? std::optional<std::string>(c.value) : std::nullopt);
        EXPECT_EQ(platform::posix::homeFromEnvironment(), c.expected)
            << (c.value ? c.value : "(unset)");
    }
}

} // namespace
