#include "core/IniDocument.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using core::Bytes;
using core::IniDocument;

namespace {

// A file begun from nothing takes the system's own line ending.
#ifdef _WIN32
#define NEW_EOL "\r\n"
#else
#define NEW_EOL "\n"
#endif

std::string show(const std::optional<Bytes>& value) {
    return value ? '"' + *value + '"' : std::string("(none)");
}

TEST(IniDocument, ReadsTextAsTheProfileFunctionsDo) {
    const struct {
        const char* file;
        const char* section;
        const char* key;
        std::optional<Bytes> expected;
    } cases[] = {
        {"[A]\nk=v", "A", "k", "v"},
        {"[ A ]\n  k  =  v  \n", "A", "k", "v"},
        {"[A]\n\tk\t=\tv\t\n", "A", "k", "v"},
        {"[A]\r\nk=v\r\n", "A", "k", "v"},
        {"\xEF\xBB\xBF[A]\r\nk=v\r\n", "A", "k", "v"},
        {"[A]\nk=\"  v \"\n", "A", "k", "  v "},
        {"[A]\nk='x'\n", "A", "k", "x"},
        {"[A]\nk=\"x'\n", "A", "k", "\"x'"},
        {"[A]\nk=\"\n", "A", "k", "\""},
        {"[A]\nk=\"\"\"\"\n", "A", "k", "\"\""},
        {"[A]\nk=a=b\n", "A", "k", "a=b"},
        {"[A]\nk\n", "A", "k", ""},
        // A CR ends a line wherever it stands: CR CR LF is a line end and a blank line, and
        // what follows a lone CR is a line of its own (checked against Wine's reader).
        {"[A]\r\r\nk=v\r\r\n", "A", "k", "v"},
        {"[A]\nk=v\rj=w\n", "A", "k", "v"},
        {"[A]\nk=v\rj=w\n", "A", "j", "w"},
        {"[A]\rk=v\r", "A", "k", "v"},
        {"[A]\nk=v\r[B]\rj=w", "B", "j", "w"},
        {"[A\r]\nk=v\n", "A", "k", std::nullopt},
        {"[A]\n;k=v\n", "A", "k", std::nullopt},
        {"[A]\n  ;k=v\n", "A", "k", std::nullopt},
        {"[a]\nKEY=1\n", "A", "key", "1"},
        {"[A]\nk=1\nK=2\n", "A", "k", "1"},
        {"[A]\nk=1\n[a]\nk=2\nj=3\n", "A", "k", "1"},
        {"[A]\nk=1\n[a]\nk=2\nj=3\n", "A", "j", std::nullopt},
        {"k=v\n[A]\n", "A", "k", std::nullopt},
        {"[A] trailing\nk=v\n", "A", "k", "v"},
        // The name runs to the last "]"; a line without "]" is an entry of the section above.
        {"[PROXY] ; was [Old]\nk=v\n", "PROXY", "k", std::nullopt},
        {"[PROXY] ; was [Old]\nk=v\n", "PROXY] ; was [Old", "k", "v"},
        {"[ A]x ]\nk=v\n", "A]x", "k", "v"},
        {"[A\nk=v\n", "A", "k", std::nullopt},
        {"[B]\n[A\nk=v\n", "B", "k", "v"},
        {"[]\nk=v\n", "", "k", "v"},
        {"[A]\n=v\n", "A", "", "v"},
        {"[A]\nk=v\n", " A\t", "\tk ", "v"},
        {"[A]\nk=v\n", "B", "k", std::nullopt},
        {"", "A", "k", std::nullopt},
    };
    for (const auto& c : cases) {
        const IniDocument doc{Bytes(c.file)};
        EXPECT_EQ(show(doc.value(c.section, c.key)), show(c.expected))
            << "file: " << c.file << " [" << c.section << "] " << c.key;
    }
}

TEST(IniDocument, NulInTheFileIsAnOrdinaryByte) {
    const IniDocument doc(Bytes("[A]\nk=v\0w\n", 10));
    EXPECT_EQ(doc.value("A", "k"), Bytes("v\0w", 3));
}

TEST(IniDocument, ListsSectionsAndEntries) {
    const IniDocument doc(
        Bytes("pre=1\n[WINPOS]\nLeft=720\n[PROFILE]\n;c\nA=1\nflag\nB = \"x\"\n[winpos]\n"));
    EXPECT_EQ(doc.sectionNames(), (std::vector<Bytes>{"WINPOS", "PROFILE"}));
    const auto entries = doc.sectionEntries("profile");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].key, "A");
    EXPECT_EQ(entries[0].value, Bytes("1"));
    EXPECT_EQ(entries[1].key, "flag");
    EXPECT_FALSE(entries[1].value);
    EXPECT_EQ(entries[2].value, Bytes("x"));
}

struct EditCase {
    const char* name;
    const char* before;
    std::function<IniDocument::Edit(IniDocument&)> edit;
    IniDocument::Edit result;
    const char* after;
};

auto set(const char* s, const char* k, const char* v) {
    return [=](IniDocument& d) { return d.setValue(s, k, v); };
}
auto removeKey(const char* s, const char* k) {
    return [=](IniDocument& d) { return d.removeKey(s, k); };
}
auto removeSection(const char* s) {
    return [=](IniDocument& d) { return d.removeSection(s); };
}

TEST(IniDocument, EditsOnlyTheBytesTheyOwn) {
    using E = IniDocument::Edit;
    const EditCase cases[] = {
        {"replace keeps spacing", "[A]\r\nk = 1\r\n", set("A", "k", "2"), E::Changed,
         "[A]\r\nk = 2\r\n"},
        {"replace with empty", "[A]\nk = 1\n", set("a", "K", ""), E::Changed, "[A]\nk =\n"},
        {"same value is no change", "[A]\nk=1\n", set("A", "k", "1"), E::Unchanged, "[A]\nk=1\n"},
        {"new key after last entry", "[A]\nk=1\n\n;c\n[B]\n", set("A", "j", "2"), E::Changed,
         "[A]\nk=1\nj=2\n\n;c\n[B]\n"},
        {"new key in empty section", "[A]\n;c\n[B]\n", set("A", "j", "2"), E::Changed,
         "[A]\nj=2\n;c\n[B]\n"},
        {"new section with the file's CRLF", "[A]\r\nk=1\r\n", set("B", "x", "1"), E::Changed,
         "[A]\r\nk=1\r\n[B]\r\nx=1\r\n"},
        {"first line ending decides", "[A]\r\nk=1\n", set("A", "j", "2"), E::Changed,
         "[A]\r\nk=1\nj=2\r\n"},
        {"last line without line end", "[A]\nk=1", set("A", "j", "2"), E::Changed,
         "[A]\nk=1\nj=2\n"},
        {"new section after unended line", "[A]\r\nk=1", set("B", "x", "1"), E::Changed,
         "[A]\r\nk=1\r\n[B]\r\nx=1\r\n"},
        {"last line ended by a lone CR", "[A]\nk=v\r", set("A", "j", "2"), E::Changed,
         "[A]\nk=v\rj=2\n"},
        {"replace keeps a lone CR ending", "[A]\rk=1\rj=2\r", set("A", "k", "3"), E::Changed,
         "[A]\rk=3\rj=2\r"},
        {"replace in a CR CR LF file", "[A]\r\r\nk=1\r\r\n", set("A", "k", "2"), E::Changed,
         "[A]\r\r\nk=2\r\r\n"},
        {"a file of lone CRs gets CR line ends", "[A]\rk=1\r", set("B", "x", "1"), E::Changed,
         "[A]\rk=1\r[B]\rx=1\r"},
        {"header named to its last ]", "[A] ;[x]\nk=1\n", set("A", "k", "2"), E::Changed,
         "[A] ;[x]\nk=1\n[A]\nk=2\n"},
        {"unclosed header is no section", "[B]\n[A\nk=1\n", set("A", "k", "2"), E::Changed,
         "[B]\n[A\nk=1\n[A]\nk=2\n"},
        {"replace on unended last line", "[A]\nk=1", set("A", "k", "2"), E::Changed, "[A]\nk=2"},
        {"entry without value gets one", "[A]\nflag  \n", set("A", "flag", "1"), E::Changed,
         "[A]\nflag  =1\n"},
        {"byte-order mark kept", "\xEF\xBB\xBF[A]\nk=1\n", set("A", "k", "2"), E::Changed,
         "\xEF\xBB\xBF[A]\nk=2\n"},
        {"key before any section is not the section's", "k=1\n[A]\n", set("A", "k", "2"),
         E::Changed, "k=1\n[A]\nk=2\n"},
        {"empty file", "", set("A", "k", "1"), E::Changed, "[A]" NEW_EOL "k=1" NEW_EOL},
        {"names are trimmed", "", set(" A ", "\tk ", "1"), E::Changed, "[A]" NEW_EOL "k=1" NEW_EOL},
        {"blanks are quoted", "[A]\nk=1\n", set("A", "k", " x\t"), E::Changed, "[A]\nk=\" x\t\"\n"},
        {"enclosing quotes are quoted", "[A]\nk=1\n", set("A", "k", "'x'"), E::Changed,
         "[A]\nk=\"'x'\"\n"},
        {"first of duplicate keys", "[A]\nk=1\nK=2\n", set("A", "k", "3"), E::Changed,
         "[A]\nk=3\nK=2\n"},
        {"first of duplicate sections", "[A]\nk=1\n[a]\nj=2\n", set("A", "j", "3"), E::Changed,
         "[A]\nk=1\nj=3\n[a]\nj=2\n"},
        {"remove key", "[A]\nk=1\nj=2\n", removeKey("A", "K"), E::Changed, "[A]\nj=2\n"},
        {"remove every copy of a key", "[A]\nk=1\nK=2\nj=3\n", removeKey("A", "k"), E::Changed,
         "[A]\nj=3\n"},
        {"remove absent key", "[A]\nk=1\n", removeKey("A", "x"), E::Unchanged, "[A]\nk=1\n"},
        {"remove key of absent section", "[A]\nk=1\n", removeKey("B", "k"), E::Unchanged,
         "[A]\nk=1\n"},
        {"remove section with its lines", "[A]\nk=1\n;c\n\n[B]\nx=1\n", removeSection("a"),
         E::Changed, "[B]\nx=1\n"},
        {"remove every copy of a section", "[A]\nk=1\n[B]\n[a]\nj=2\n", removeSection("A"),
         E::Changed, "[B]\n"},
        {"remove absent section", "[A]\n", removeSection("B"), E::Unchanged, "[A]\n"},
        {"refuse line feed in value", "[A]\n", set("A", "k", "a\nb"), E::Refused, "[A]\n"},
        {"refuse carriage return in key", "[A]\n", set("A", "k\r", "v"), E::Refused, "[A]\n"},
        {"refuse ] in section", "[A]\n", set("A]", "k", "v"), E::Refused, "[A]\n"},
        {"refuse = in key", "[A]\n", set("A", "k=", "v"), E::Refused, "[A]\n"},
        {"refuse comment key", "[A]\n", set("A", " ;k", "v"), E::Refused, "[A]\n"},
        {"refuse header key", "[A]\n", set("A", "[k", "v"), E::Refused, "[A]\n"},
        {"refuse removal of = key", "[A]\n", removeKey("A", "a=b"), E::Refused, "[A]\n"},
    };
    for (const auto& c : cases) {
        IniDocument doc{Bytes(c.before)};
        EXPECT_EQ(c.edit(doc), c.result) << c.name;
        EXPECT_EQ(doc.toBytes(), std::string(c.after)) << c.name;
    }
}

// Whatever a value holds at its ends or inside (blanks, quotes, "=", ";", brackets, the bytes of
// a multibyte code page), it reads back as written.
TEST(IniDocument, AwkwardValuesReadBackAsWritten) {
    const Bytes values[] = {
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
        "\xE6\x97\xA5\xE6\x9C\xAC",           // UTF-8
        " \x95\x5C\x8E\xA6\x83\x5C\x8F\x5C ", // CP932 with "\" trail bytes and blanks
        "\xC6\xFC\xCB\xDC",                   // EUC-JP
    };
    IniDocument doc;
    for (std::size_t i = 0; i < std::size(values); ++i) {
        const Bytes key = "k" + std::to_string(i);
        ASSERT_EQ(doc.setValue("S", key, values[i]), IniDocument::Edit::Changed) << values[i];
        EXPECT_EQ(doc.value("S", key), values[i]);
        EXPECT_EQ(IniDocument(doc.toBytes()).value("S", key), values[i]) << "read again";
    }
}

TEST(IniDocument, RefusesNulInNamesAndValues) {
    IniDocument doc{Bytes("[A]\n")};
    const Bytes nul("x\0y", 3);
    EXPECT_EQ(doc.setValue("A", "k", nul), IniDocument::Edit::Refused);
    EXPECT_EQ(doc.setValue("A", nul, "v"), IniDocument::Edit::Refused);
    EXPECT_EQ(doc.setValue(nul, "k", "v"), IniDocument::Edit::Refused);
    EXPECT_EQ(doc.toBytes(), "[A]\n");
}

TEST(IniDocument, EditsAfterRemovalsAndManyKeysStayConsistent) {
    IniDocument doc;
    for (int s = 0; s < 50; ++s) {
        for (int k = 0; k < 50; ++k)
            doc.setValue("S" + std::to_string(s), "k" + std::to_string(k),
                         std::to_string(s * 100 + k));
    }
    for (int s = 0; s < 50; s += 2)
        doc.removeSection("s" + std::to_string(s));
    for (int k = 0; k < 50; k += 3)
        doc.removeKey("S1", "K" + std::to_string(k));
    doc.setValue("S0", "again", "1");

    const IniDocument reread(doc.toBytes());
    for (const IniDocument* d : {static_cast<const IniDocument*>(&doc), &reread}) {
        EXPECT_EQ(d->sectionNames().size(), 26u);
        EXPECT_EQ(d->value("S0", "again"), Bytes("1"));
        EXPECT_FALSE(d->value("S0", "k1"));
        EXPECT_FALSE(d->value("S1", "k3"));
        EXPECT_EQ(d->value("S1", "k4"), Bytes("104"));
        EXPECT_EQ(d->value("S49", "k49"), Bytes("4949"));
    }
    EXPECT_TRUE(doc.toBytes().ends_with("[S0]" NEW_EOL "again=1" NEW_EOL));
}

// A large section is read without being split into lines, and split once it is edited: both
// find the first key of a name, whatever ends the lines.
TEST(IniDocument, LargeSectionReadsAndEditsAsASmallOne) {
    for (const char* eol : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(eol)));
        Bytes file = Bytes("[Big]") + eol;
        for (int k = 0; k < 300; ++k)
            file += "k" + std::to_string(k) + " = " + std::to_string(k) + eol;
        file += Bytes("; note") + eol + "K7=again" + eol + "[Next]" + eol + "a=1";
        IniDocument doc(file);
        EXPECT_EQ(doc.value("big", "K7"), Bytes("7"));
        EXPECT_FALSE(doc.value("Big", "k300"));
        EXPECT_TRUE(doc.holds("Big", "k299", "299"));
        EXPECT_EQ(doc.sectionEntries("Big").size(), 301u);
        EXPECT_EQ(doc.toBytes(), file);

        EXPECT_EQ(doc.setValue("Big", "k7", "x"), IniDocument::Edit::Changed);
        EXPECT_EQ(doc.value("Big", "k7"), Bytes("x"));
        EXPECT_EQ(doc.removeKey("Big", "k7"), IniDocument::Edit::Changed);
        EXPECT_FALSE(doc.value("Big", "k7"));
        EXPECT_EQ(doc.setValue("Big", "new", "1"), IniDocument::Edit::Changed);
        Bytes expected = file;
        expected.erase(expected.find(Bytes("k7 = 7") + eol), 6 + std::strlen(eol));
        const Bytes again = Bytes("K7=again") + eol;
        expected.replace(expected.find(again), again.size(), Bytes("new=1") + eol);
        EXPECT_EQ(doc.toBytes(), expected);
        EXPECT_EQ(IniDocument(expected).value("Big", "k8"), Bytes("8"));
    }
}

} // namespace
