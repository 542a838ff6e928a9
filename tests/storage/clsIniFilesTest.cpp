#include "storage/clsIniFiles.h"
#include "ini/AnsiCodePage.h"
#include "ini/IniFile.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

#include <functional>

namespace {

class clsIniFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setAnsiCodesetForTesting("UTF-8");
        ini.IniFileName(dir.path("trelvy.ini"));
    }
    void TearDown() override { platform::setAnsiCodesetForTesting({}); }

    QByteArray file() const { return dir.read("trelvy.ini"); }
    void lay(const QByteArray& bytes) {
        dir.write("trelvy.ini", bytes);
        platform::iniClearCache(); // the test rewrote the file behind the engine's back
    }

    TempDir dir;
    clsIniFiles ini;
};

TEST(IniValueText, TurnsEveryArgumentKindIntoText) {
    const struct {
        IniValue value;
        const char* text;
    } cases[] = {
        {QString("PROFILE.0"), "PROFILE.0"},
        {QString(), ""},
        {qint16(-1), "-1"},
        {qint16(32767), "32767"},
        {qint32(0), "0"},
        {qint32(-2147483647 - 1), "-2147483648"},
        {720.0f, "720"},
        {-15.0f, "-15"},
        {-0.0f, "0"},
        {0.1f, "0.1"},
        {1234.5f, "1234.5"},
        {16777216.0f, "16777216"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IniValueText(c.value), QString::fromUtf8(c.text)) << c.text;
}

TEST_F(clsIniFilesTest, MissingFileReadsAsEmpty) {
    EXPECT_EQ(ini.ReadData("PROFILE", "PROFILE.COUNT", qint32(-1)), "-1");
    QStringList names{"kept"};
    EXPECT_EQ(ini.EnumSection(names), 0);
    EXPECT_EQ(names, QStringList{"kept"});
    EXPECT_EQ(ini.EnumKey("PROFILE", names), 0);
    EXPECT_EQ(names, QStringList{"kept"});
    EXPECT_FALSE(QFile::exists(dir.path("trelvy.ini")));
}

TEST_F(clsIniFilesTest, EmptyValueReadsAsDefaultAndEmptyDataIsKept) {
    lay("[PROXY]\r\nProxy=\r\npUser=\"\"\r\n");
    EXPECT_EQ(ini.ReadData("PROXY", "Proxy", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadData("PROXY", "pUser", qint32(7)), "7");

    ini.WriteData("PROXY", "pServer", QString());
    EXPECT_TRUE(ini.LastWriteOk());
    EXPECT_EQ(file(), "[PROXY]\r\nProxy=\r\npUser=\"\"\r\npServer=\r\n");
    EXPECT_EQ(ini.ReadData("PROXY", "pServer", "none"), "none");
}

TEST_F(clsIniFilesTest, WritesNumbersAsDecimalText) {
    ini.WriteData("PROFILE", "PROFILE.COUNT", qint32(1234567));
    ini.WriteData("WINPOS", "Left", qint16(-1));
    ini.WriteData("WINPOS", "Top", 720.0f);
    EXPECT_EQ(file(), "[PROFILE]\nPROFILE.COUNT=1234567\n[WINPOS]\nLeft=-1\nTop=720\n");
    EXPECT_EQ(ini.ReadData("WINPOS", "Top", 0.0f), "720");
    EXPECT_EQ(ini.ReadData("profile", "profile.count", qint32(-1)), "1234567");
}

TEST_F(clsIniFilesTest, LongValuesAreCutTo1023BytesAtACharacterBoundary) {
    const QString exact(1023, 'x');
    const QString longer(1500, 'y');
    ini.WriteData("S", "exact", exact);
    ini.WriteData("S", "longer", longer);
    EXPECT_EQ(ini.ReadData("S", "exact", ""), exact);
    EXPECT_EQ(ini.ReadData("S", "longer", ""), longer.left(1023));

    // 1022 ASCII bytes then a three-byte character: the character does not fit.
    const QString split = QString(1022, 'z') + QString::fromUtf8("日本");
    ini.WriteData("S", "split", split);
    EXPECT_EQ(ini.ReadData("S", "split", ""), QString(1022, 'z'));

    // A file of another code page is cut in its own.
    ini.CodePage("CP932");
    const QString sjis = QString(1022, 'z') + QString::fromUtf8("日本"); // two bytes each
    ini.WriteData("S", "sjis", sjis);
    EXPECT_EQ(ini.ReadData("S", "sjis", ""), QString(1022, 'z'));
    const QString sjisFits = QString(1021, 'z') + QString::fromUtf8("日本");
    ini.WriteData("S", "sjis", sjisFits);
    EXPECT_EQ(ini.ReadData("S", "sjis", ""), QString(1021, 'z') + QString::fromUtf8("日"));
}

TEST_F(clsIniFilesTest, RemoveSectionTakesHeaderAndEntriesOnly) {
    lay("[PROFILE]\nPROFILE.COUNT=1\nPROFILE.0=a\nPROFILE.1=b\n"
        "[PROFILE.0]\nProxy=1\n[PROFILE.1]\nProxy=0\npServer=\npPort=0\npNoCache=0\n"
        "pUsePass=0\npUser=\npPass=\n");
    ini.RemoveSection("PROFILE.1");
    ini.RemoveKey("PROFILE", "PROFILE.1");
    EXPECT_TRUE(ini.LastWriteOk());
    EXPECT_EQ(file(), "[PROFILE]\nPROFILE.COUNT=1\nPROFILE.0=a\n[PROFILE.0]\nProxy=1\n");

    const QByteArray before = file();
    ini.RemoveSection("PROFILE.9");
    ini.RemoveKey("PROFILE", "PROFILE.9");
    EXPECT_TRUE(ini.LastWriteOk());
    EXPECT_EQ(file(), before);
}

TEST_F(clsIniFilesTest, EnumSectionAndEnumKey) {
    lay("[WINPOS]\nLeft=720\n[PROFILE]\nPROFILE.COUNT=0\nPROFILE.0=Office\n[PROFILE.0]\n"
        "Proxy=1\npUser=\nflag\n");
    QStringList names{"a", "b", "c", "d", "e"};
    EXPECT_EQ(ini.EnumSection(names), 3);
    EXPECT_EQ(names, (QStringList{"WINPOS", "PROFILE", "PROFILE.0"}));

    QStringList entries;
    EXPECT_EQ(ini.EnumKey("profile.0", entries), 3);
    EXPECT_EQ(entries, (QStringList{"Proxy=1", "pUser=", "flag"}));
    EXPECT_EQ(ini.EnumKey("nothing", entries), 0);
    EXPECT_EQ(entries.size(), 3);

    // The list ends at its first empty entry, here a section named "" that comes first.
    lay("[]\nk=v\n[A]\n");
    EXPECT_EQ(ini.EnumSection(names), 0);
    EXPECT_EQ(names, (QStringList{"WINPOS", "PROFILE", "PROFILE.0"}));
}

TEST_F(clsIniFilesTest, EnumListsStopAtTheBufferLimitWithWholeEntries) {
    QByteArray text;
    for (int i = 0; i < 4000; ++i)
        text += "[SECTION.NUMBER." + QByteArray::number(i) + "]\n";
    lay(text);
    QStringList names;
    const qint32 count = ini.EnumSection(names);
    qsizetype bytes = 1;
    for (const QString& name : names)
        bytes += name.size() + 1;
    EXPECT_LE(bytes, 32767);
    EXPECT_GT(bytes, 32767 - 22);
    EXPECT_EQ(names.size(), count);
    EXPECT_EQ(names.last(), QString("SECTION.NUMBER.%1").arg(count - 1));
}

TEST_F(clsIniFilesTest, WriteReplacesValueAndKeepsOtherLines) {
    lay("; wwwc\r\n[PROXY]\r\nProxy = 0\r\npServer=old\r\n\r\n[Other]\r\nx=1\r\n");
    ini.WriteData("PROXY", "Proxy", "1");
    ini.WriteData("proxy", "pPort", qint32(8080));
    EXPECT_EQ(file(), "; wwwc\r\n[PROXY]\r\nProxy = 1\r\npServer=old\r\npPort=8080\r\n\r\n"
                      "[Other]\r\nx=1\r\n");
}

TEST_F(clsIniFilesTest, SwitchingProxyKeepsEveryOtherByteOfWwwcIni) {
    const std::pair<const char*, const char*> proxy[] = {
        {"Proxy", "1"},        {"pServer", "192.168.1.10"}, {"pPort", "80"},
        {"pNoCache", "0"},     {"pUsePass", "1"},           {"pUser", "me"},
        {"pPass", " secret "},
    };
    dir.copyFixture("wwwc-switched.ini", "expected.ini");
    for (const bool batched : {false, true}) {
        const QString path = dir.copyFixture("wwwc.ini", "wwwc.ini");
        platform::iniClearCache();
        clsIniFiles wwwc;
        wwwc.IniFileName(path);
        if (batched)
            wwwc.BeginBatch();
        for (const auto& [key, value] : proxy)
            wwwc.WriteData("PROXY", QString(key), QString(value));
        if (batched) {
            EXPECT_TRUE(wwwc.EndBatch());
        }
        EXPECT_TRUE(wwwc.LastWriteOk());
        EXPECT_EQ(dir.read("wwwc.ini"), dir.read("expected.ini")) << "batched " << batched;
        for (const auto& [key, value] : proxy)
            EXPECT_EQ(wwwc.ReadData("PROXY", QString(key), ""), QString(value));
        EXPECT_EQ(wwwc.ReadData("Unknown Section", "pServer", ""), "not.the.proxy.section");
    }
}

TEST_F(clsIniFilesTest, RefusedWritesLeaveTheFileAndReportFailure) {
    lay("[A]\nk=v\n");
    const QByteArray before = file();
    const struct {
        const char* section;
        const char* key;
        const char* data;
    } cases[] = {
        {"A", "k", "line\nbreak"}, {"A", "k", "cr\r"}, {"A]", "k", "v"},  {"A", "k=x", "v"},
        {"A", ";k", "v"},          {"A", "[k", "v"},   {"A\n", "k", "v"}, {"A", "k\r", "v"},
    };
    for (const auto& c : cases) {
        ini.WriteData(c.section, QString(c.key), QString(c.data));
        EXPECT_FALSE(ini.LastWriteOk()) << c.section << " " << c.key;
        EXPECT_EQ(file(), before);
    }
    ini.WriteData("A", "k", QString(QChar(0)) + "x");
    EXPECT_FALSE(ini.LastWriteOk());
    ini.RemoveKey("A", "k=");
    EXPECT_FALSE(ini.LastWriteOk());
    EXPECT_EQ(file(), before);
}

// Neither file ever gets "?" for a character its code page lacks: the write is refused, and
// in a batch none of the batch's writes reaches the file.
TEST_F(clsIniFilesTest, TextTheCodePageCannotHoldIsRefusedNotSubstituted) {
    lay("[A]\r\nk=v\r\n");
    const QByteArray before = file();
    ini.CodePage("CP932");
    for (const char* text : {"Caf\u00e9\u2615", "p\u00e4ssw\u00f6rd"}) {
        ini.WriteData("A", "k", QString::fromUtf8(text));
        EXPECT_FALSE(ini.LastWriteOk()) << text;
        ini.WriteData("A", QString::fromUtf8(text), "v");
        EXPECT_FALSE(ini.LastWriteOk()) << text;
        ini.WriteData(QString::fromUtf8(text), "k", "v");
        EXPECT_FALSE(ini.LastWriteOk()) << text;
    }
    EXPECT_EQ(file(), before);

    ini.BeginBatch();
    ini.WriteData("A", "first", "1");
    ini.WriteData("A", "k", QString::fromUtf8("Caf\u00e9"));
    ini.WriteData("A", "last", "2");
    EXPECT_FALSE(ini.EndBatch());
    EXPECT_EQ(file(), before);

    // A name that the code page cannot hold is in no such file: removing it is no failure.
    ini.RemoveKey("A", QString::fromUtf8("\u00e9"));
    EXPECT_TRUE(ini.LastWriteOk());
    ini.RemoveSection(QString::fromUtf8("\u00e9"));
    EXPECT_TRUE(ini.LastWriteOk());
    EXPECT_EQ(file(), before);

    // What fits is written in the file's own code page, whatever trelvy.ini's is.
    ini.WriteData("A", "k", QString::fromUtf8("山田"));
    EXPECT_TRUE(ini.LastWriteOk());
    EXPECT_EQ(file(), "[A]\r\nk=\x8E\x52\x93\x63\r\n");
    EXPECT_EQ(ini.ReadData("A", "k", ""), QString::fromUtf8("山田"));
    EXPECT_EQ(platform::ansiCodeset(), "UTF-8");
}

TEST_F(clsIniFilesTest, AwkwardValuesRoundTripInUtf8AndCp932) {
    const QStringList values = {
        "  leading",
        "trailing  ",
        "\tboth\t",
        "\"quoted\"",
        "'single'",
        "\"",
        "\"\"",
        "'",
        "a=b=c",
        ";semi",
        "[br]",
        "\"open",
        "mixed'\"",
        " ",
        "\"  x  \"",
        "x\"",
        QString::fromUtf8("日本語のプロキシ"),
        QString::fromUtf8(" 表示ソ十 "),
    };
    for (const char* codeset : {"UTF-8", "CP932", "EUC-JP"}) {
        platform::setAnsiCodesetForTesting(codeset);
        for (int i = 0; i < values.size(); ++i) {
            const QString key = QStringLiteral("k%1").arg(i);
            ini.WriteData("S", key, values[i]);
            ASSERT_TRUE(ini.LastWriteOk()) << codeset << " " << i;
            EXPECT_EQ(ini.ReadData("S", key, "default"), values[i]) << codeset << " " << i;
        }
    }
}

TEST_F(clsIniFilesTest, Cp932FileHoldsShiftJisBytes) {
    platform::setAnsiCodesetForTesting("CP932");
    ini.WriteData(QString::fromUtf8("日本"), QString::fromUtf8("名前"), QString::fromUtf8("表"));
    EXPECT_EQ(file(), "[\x93\xfa\x96\x7b]\n\x96\xbc\x91\x4f=\x95\x5c\n");
    EXPECT_EQ(ini.ReadData(QString::fromUtf8("日本"), QString::fromUtf8("名前"), ""),
              QString::fromUtf8("表"));
    // A character that the code page lacks is refused, never written as "?".
    ini.WriteData("S", "k", QString::fromUtf8("a\u00e9\U0001F600b"));
    EXPECT_FALSE(ini.LastWriteOk());
    EXPECT_EQ(ini.ReadData("S", "k", "none"), "none");
}

TEST_F(clsIniFilesTest, BatchWritesOnceAndReadsSeePendingWrites) {
    lay("[PROXY]\nProxy=0\n");
    ini.BeginBatch();
    ini.WriteData("PROXY", "Proxy", "1");
    ini.WriteData("PROXY", "pServer", "proxy.example");
    EXPECT_TRUE(ini.LastWriteOk());
    EXPECT_EQ(ini.ReadData("PROXY", "pServer", ""), "proxy.example");
    QStringList entries;
    EXPECT_EQ(ini.EnumKey("PROXY", entries), 2);
    EXPECT_EQ(file(), "[PROXY]\nProxy=0\n"); // nothing on disk yet
    EXPECT_TRUE(ini.EndBatch());
    EXPECT_EQ(file(), "[PROXY]\nProxy=1\npServer=proxy.example\n");
    EXPECT_TRUE(ini.LastWriteOk());
}

TEST_F(clsIniFilesTest, BatchWithARefusedWriteWritesNothing) {
    const QByteArray before = "[S]\nold=1\n[T]\nx=1\n";
    // Where in the batch the refused write comes must not matter.
    const struct {
        const char* name;
        std::function<void(clsIniFiles&)> batch;
    } cases[] = {
        {"refused last",
         [](clsIniFiles& f) {
             f.WriteData("S", "good", "1");
             f.RemoveSection("T");
             f.WriteData("S", "pServer", "new.example\n");
         }},
        {"refused first",
         [](clsIniFiles& f) {
             f.WriteData("S", "bad=", "1");
             f.WriteData("S", "good", "1");
         }},
        {"refused removal in the middle",
         [](clsIniFiles& f) {
             f.RemoveKey("S", "old");
             f.RemoveKey("S", "[bad");
             f.WriteData("S", "good", "1");
         }},
    };
    for (const auto& c : cases) {
        lay(before);
        ini.ReadData("S", "old", ""); // a cached parse must not take the dropped edits
        ini.BeginBatch();
        c.batch(ini);
        EXPECT_FALSE(ini.EndBatch()) << c.name;
        EXPECT_FALSE(ini.LastWriteOk()) << c.name;
        EXPECT_EQ(file(), before) << c.name;
        EXPECT_EQ(ini.ReadData("S", "good", "none"), "none") << c.name;
        EXPECT_EQ(ini.ReadData("S", "old", ""), "1") << c.name;
        EXPECT_EQ(ini.ReadData("T", "x", ""), "1") << c.name;
    }
    // The next batch starts clean.
    ini.BeginBatch();
    ini.WriteData("S", "good", "1");
    EXPECT_TRUE(ini.EndBatch());
    EXPECT_EQ(file(), "[S]\nold=1\ngood=1\n[T]\nx=1\n");
}

TEST_F(clsIniFilesTest, UnwritableFolderReportsFailure) {
    clsIniFiles nowhere;
    nowhere.IniFileName(dir.path("file-not-folder/x/trelvy.ini"));
    dir.write("file-not-folder", "plain file");
    nowhere.WriteData("S", "k", "v");
    EXPECT_FALSE(nowhere.LastWriteOk());
    EXPECT_EQ(nowhere.ReadData("S", "k", "d"), "d");
}

} // namespace
