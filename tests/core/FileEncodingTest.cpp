#include "core/FileEncoding.h"
#include "core/support/InstantClock.h"
#include "core/support/SystemFiles.h"
#include "core/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using core::Bytes;
using core::FileEncoding;

TEST(FileEncodingTest, AMarkOrUtf8BeyondAsciiIsUtf8AndEverythingElseTheSystemsCodePage) {
    struct Case {
        const char* name;
        Bytes bytes;
        FileEncoding encoding;
    };
    const Case cases[] = {
        {"empty, as a new file", "", FileEncoding::CodePage},
        {"ASCII only", "[PROFILE]\r\nPROFILE.0=office\r\n", FileEncoding::CodePage},
        {"a byte-order mark", "\xEF\xBB\xBF[PROFILE]\r\n", FileEncoding::Utf8},
        {"a byte-order mark, then CP932", "\xEF\xBB\xBFPROFILE.0=\x89\xEF\x8E\xD0\r\n",
         FileEncoding::Utf8},
        {"UTF-8 from Linux: 会社プロキシ and 自宅",
         "PROFILE.0=\xE4\xBC\x9A\xE7\xA4\xBE\xE3\x83\x97\xE3\x83\xAD\xE3\x82\xAD\xE3\x82\xB7\n"
         "PROFILE.1=\xE8\x87\xAA\xE5\xAE\x85\n",
         FileEncoding::Utf8},
        {"UTF-8: ä and an emoji", "pServer=proxy\xC3\xA4\xF0\x9F\x98\x80\n", FileEncoding::Utf8},
        {"CP932 from Windows: 会社", "PROFILE.0=\x89\xEF\x8E\xD0\r\n", FileEncoding::CodePage},
        {"CP932 half-width katakana alone", "PROFILE.0=\xC3\xBD\xC4\r\n", FileEncoding::CodePage},
        // CP932's ﾃｽ is also UTF-8's ý: UTF-8 wins, as the Linux build reads it.
        {"CP932 that is UTF-8 by chance", "PROFILE.0=\xC3\xBD\r\n", FileEncoding::Utf8},
        {"UTF-8, then one CP932 name", "PROFILE.0=\xE8\x87\xAA\xE5\xAE\x85\nPROFILE.1=\x89\xEF\n",
         FileEncoding::CodePage},
        {"cut short at the end", "PROFILE.0=\xE8\x87", FileEncoding::CodePage},
        {"an overlong form", "x=\xC0\xAF", FileEncoding::CodePage},
        {"a surrogate", "x=\xED\xA0\x80", FileEncoding::CodePage},
        {"above U+10FFFF", "x=\xF4\x90\x80\x80", FileEncoding::CodePage},
        {"Latin-1", "x=caf\xE9\n", FileEncoding::CodePage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::fileEncoding(c.bytes), c.encoding);
    }
}

// The file as the store reads it, its own writes included, before they are read back.
TEST(FileEncodingTest, AFileIsJudgedAsTheStoreReadsIt) {
    TempFolder folder;
    SystemFileSystem files;
    InstantClock clock;
    core::IniStore store(files, clock);
    const core::Path path = folder.path("trelvy.ini");
    EXPECT_EQ(core::fileEncoding(store, path), FileEncoding::CodePage) << "no file yet";

    folder.write("trelvy.ini", "[PROFILE]\r\nPROFILE.0=office\r\n");
    EXPECT_EQ(core::fileEncoding(store, path), FileEncoding::CodePage);
    ASSERT_TRUE(store.writeValue(path, "PROFILE", "PROFILE.1", "\xE8\x87\xAA\xE5\xAE\x85"));
    EXPECT_EQ(core::fileEncoding(store, path), FileEncoding::Utf8);
}

} // namespace
