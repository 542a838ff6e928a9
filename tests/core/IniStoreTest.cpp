// The INI engine's own rules (cache, read scopes, batches, what a failed write reports), over
// the system's files in a scratch folder. What belongs to the files of one system (locks,
// links, permissions, writes in place) is tested with that system's implementation.
#include "core/IniStore.h"
#include "core/IniView.h"
#include "core/support/FakeFileSystem.h"
#include "core/support/InstantClock.h"
#include "core/support/SystemFiles.h"
#include "core/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using core::Bytes;

class IniStoreTest : public ::testing::Test {
protected:
    std::uint64_t inodeOf(const core::Path& path) { return files.stamp(path).value().inode; }

    TempFolder dir;
    SystemFileSystem files;
    InstantClock clock;
    core::IniStore store{files, clock};
};

TEST_F(IniStoreTest, BatchWithARefusedEditLeavesTheFileByteIdentical) {
    const Bytes before = "[PROXY]\r\nProxy=0\r\npServer=old\r\n";
    const core::Path path = dir.write("wwwc.ini", before);
    EXPECT_EQ(store.readValue(path, "PROXY", "pServer"), Bytes("old")); // cached
    const std::uint64_t inode = inodeOf(path);
    {
        core::IniBatch batch(store, path);
        EXPECT_TRUE(batch.setValue("PROXY", "Proxy", "1"));
        EXPECT_TRUE(batch.removeKey("PROXY", "pServer"));
        EXPECT_FALSE(batch.setValue("PROXY", "pUser", "taro\r"));
        EXPECT_TRUE(batch.setValue("PROXY", "pPass", "x"));
        EXPECT_FALSE(batch.commit());
        EXPECT_FALSE(batch.error()) << "a refused edit is no failure of the system";
    }
    EXPECT_EQ(dir.read("wwwc.ini"), before);
    EXPECT_EQ(inodeOf(path), inode) << "not even rewritten with the same bytes";
    EXPECT_EQ(store.readValue(path, "PROXY", "pServer"), Bytes("old"));
    EXPECT_FALSE(store.readValue(path, "PROXY", "pPass"));
    // The lock went with the batch.
    EXPECT_TRUE(store.writeValue(path, "PROXY", "Proxy", "1"));
}

TEST_F(IniStoreTest, RemovingFromAMissingFileCreatesNothing) {
    const core::Path path = dir.path("missing/trelvy.ini");
    EXPECT_TRUE(store.removeKey(path, "A", "k"));
    EXPECT_TRUE(store.removeSection(path, "A"));
    EXPECT_FALSE(std::filesystem::exists(dir.path("missing")));
}

TEST_F(IniStoreTest, CachedParseFollowsChangesMadeByOthers) {
    const core::Path path = dir.write("t.ini", "[A]\nk=1\n");
    EXPECT_EQ(store.readValue(path, "A", "k"), Bytes("1"));

    // Same size and modification time, but a new file (identity) in its place.
    const auto time = std::filesystem::last_write_time(path);
    const core::Path next = dir.write("t.new", "[A]\nk=2\n");
    std::filesystem::last_write_time(next, time);
    std::filesystem::rename(next, path);
    EXPECT_EQ(store.readValue(path, "A", "k"), Bytes("2"));

    // Changed in place with size and time put back: only a write's fresh read under the lock
    // can see it, and it must, or the write would undo the other program's change.
    const auto secondTime = std::filesystem::last_write_time(path);
    {
        std::fstream in(path, std::ios::in | std::ios::out | std::ios::binary);
        in << "[A]\nk=3\n";
    }
    std::filesystem::last_write_time(path, secondTime);
    EXPECT_EQ(store.readValue(path, "A", "k"), Bytes("2"))
        << "the stamp is put back: only a fresh read sees the change";
    EXPECT_TRUE(store.writeValue(path, "A", "j", "x"));
    EXPECT_EQ(dir.read("t.ini"), "[A]\nk=3\nj=x\n");
}

TEST_F(IniStoreTest, ReadScopeLooksAtEachFileOnceButSeesItsOwnWrites) {
    const core::Path path = dir.write("t.ini", "[A]\nk=1\n");
    const core::Path other = dir.write("u.ini", "[A]\nk=u\n");
    auto replaceBehindOurBack = [&](const char* text) {
        std::filesystem::rename(dir.write("t.new", text), path);
    };
    {
        core::IniReadScope scope(store);
        EXPECT_EQ(store.readValue(path, "A", "k"), Bytes("1"));
        replaceBehindOurBack("[A]\nk=2\n");
        {
            core::IniReadScope inner(store); // nested: still the outer scope's view
            EXPECT_EQ(store.readValue(path, "A", "k"), Bytes("1"));
        }
        EXPECT_EQ(store.readValue(path, "A", "k"), Bytes("1"));
        EXPECT_EQ(store.sectionNames(path), std::vector<Bytes>{"A"});
        // Another file is looked at by its own first read.
        EXPECT_EQ(store.readValue(other, "A", "k"), Bytes("u"));
        // A write reads the file afresh under its lock and is seen by the reads after it.
        EXPECT_TRUE(store.writeValue(path, "A", "j", "x"));
        EXPECT_EQ(store.readValue(path, "A", "k"), Bytes("2"));
        EXPECT_EQ(store.readValue(path, "A", "j"), Bytes("x"));
        replaceBehindOurBack("[A]\nk=3\n");
        EXPECT_EQ(store.readValue(path, "A", "k"), Bytes("2"));
    }
    // Outside a scope every read looks at the file again.
    EXPECT_EQ(store.readValue(path, "A", "k"), Bytes("3"));
    replaceBehindOurBack("[A]\nk=4\n");
    EXPECT_EQ(store.readValue(path, "A", "k"), Bytes("4"));
    {
        core::IniReadScope next(store);
        EXPECT_EQ(store.readValue(path, "A", "k"), Bytes("4"));
    }
}

// Two stores are two programs: each has its own cache and scopes, and they share only the file.
TEST_F(IniStoreTest, StoresKeepTheirCachesApart) {
    core::IniStore second{files, clock};
    const core::Path path = dir.write("t.ini", "[A]\nk=1\n");
    core::IniReadScope scope(store);
    EXPECT_EQ(store.readValue(path, "A", "k"), Bytes("1"));
    EXPECT_TRUE(second.writeValue(path, "A", "k", "2"));
    EXPECT_EQ(store.readValue(path, "A", "k"), Bytes("1")) << "the scope's view";
    EXPECT_EQ(second.readValue(path, "A", "k"), Bytes("2"));
}

TEST_F(IniStoreTest, BatchReadsPendingEditsAndWritesOnce) {
    const core::Path path = dir.write("t.ini", "[PROXY]\nProxy=0\n");
    {
        core::IniBatch batch(store, path);
        EXPECT_TRUE(batch.setValue("PROXY", "Proxy", "1"));
        EXPECT_TRUE(batch.setValue("PROXY", "pPort", "8080"));
        EXPECT_TRUE(batch.removeKey("PROXY", "Proxy"));
        EXPECT_EQ(batch.value("PROXY", "pPort"), Bytes("8080"));
        EXPECT_FALSE(batch.value("PROXY", "Proxy"));
        EXPECT_EQ(batch.sectionEntries("PROXY"),
                  (std::vector<core::IniDocument::Entry>{{"pPort", Bytes("8080")}}));
        EXPECT_EQ(dir.read("t.ini"), "[PROXY]\nProxy=0\n");
        // The file is locked meanwhile, also against this store, which says so at once.
        EXPECT_FALSE(store.writeValue(path, "PROXY", "other", "1"));
        EXPECT_EQ(store.lastError(), std::errc::resource_deadlock_would_occur);
        EXPECT_TRUE(batch.commit());
    }
    EXPECT_EQ(dir.read("t.ini"), "[PROXY]\npPort=8080\n");
    EXPECT_TRUE(store.writeValue(path, "PROXY", "other", "1"));
    EXPECT_FALSE(store.lastError());
}

// Where in a batch the refused edit comes does not matter: nothing of the batch reaches the
// file, and a parse cached before it takes none of the dropped edits.
TEST_F(IniStoreTest, BatchWithARefusedEditAnywhereWritesNothing) {
    const Bytes before = "[S]\nold=1\n[T]\nx=1\n";
    const struct {
        const char* name;
        std::function<void(core::IniBatch&)> edits;
    } cases[] = {
        {"refused last",
         [](core::IniBatch& b) {
             b.setValue("S", "good", "1");
             b.removeSection("T");
             b.setValue("S", "pServer", "new.example\n");
         }},
        {"refused first",
         [](core::IniBatch& b) {
             b.setValue("S", "bad=", "1");
             b.setValue("S", "good", "1");
         }},
        {"refused removal in the middle",
         [](core::IniBatch& b) {
             b.removeKey("S", "old");
             b.removeKey("S", "bad=");
             b.setValue("S", "good", "1");
         }},
    };
    const core::Path path = dir.path("t.ini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("t.ini", before);
        store.clearCache();
        EXPECT_EQ(store.readValue(path, "S", "old"), Bytes("1"));
        {
            core::IniBatch batch(store, path);
            c.edits(batch);
            EXPECT_FALSE(batch.commit());
        }
        EXPECT_EQ(dir.read("t.ini"), before);
        EXPECT_FALSE(store.readValue(path, "S", "good"));
        EXPECT_EQ(store.readValue(path, "S", "old"), Bytes("1"));
        EXPECT_EQ(store.readValue(path, "T", "x"), Bytes("1"));
    }
    // The next batch starts clean.
    {
        core::IniBatch batch(store, path);
        EXPECT_TRUE(batch.setValue("S", "good", "1"));
        EXPECT_TRUE(batch.commit());
    }
    EXPECT_EQ(dir.read("t.ini"), "[S]\nold=1\ngood=1\n[T]\nx=1\n");
}

// A read through the program's view gets what its buffer of 1024 bytes would hold: at most 1023
// bytes, cut at a character boundary of the file's code page; an empty value, a missing key and
// a missing file read as nothing.
TEST_F(IniStoreTest, ViewReadsAtMost1023BytesCutAtACharacterBoundary) {
    const core::CodePage utf8 = systemCodePage("UTF-8");
    const core::CodePage cp932 = systemCodePage("CP932");
    const Bytes nihonUtf8 = "\xE6\x97\xA5\xE6\x9C\xAC";
    const Bytes nihonCp932 = "\x93\xFA\x96\x7B";
    const struct {
        const char* name;
        const core::CodePage& codePage;
        Bytes stored;
        Bytes read;
    } cases[] = {
        {"exactly 1023", utf8, Bytes(1023, 'x'), Bytes(1023, 'x')},
        {"longer", utf8, Bytes(1500, 'y'), Bytes(1023, 'y')},
        {"a character across the end", utf8, Bytes(1022, 'z') + nihonUtf8, Bytes(1022, 'z')},
        {"two-byte characters across the end", cp932, Bytes(1022, 'z') + nihonCp932,
         Bytes(1022, 'z')},
        {"a two-byte character that fits", cp932, Bytes(1021, 'z') + nihonCp932,
         Bytes(1021, 'z') + "\x93\xFA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const core::Path path = dir.write("v.ini", "[S]\nk=" + c.stored + "\nempty=\n");
        store.clearCache();
        const core::IniView view(store, path, c.codePage);
        EXPECT_EQ(view.read("S", "k"), c.read);
        EXPECT_FALSE(view.read("S", "empty"));
        EXPECT_EQ(view.read("S", "empty", "fallback"), "fallback");
        EXPECT_FALSE(view.read("S", "missing"));
    }
    const core::IniView nowhere(store, dir.path("none.ini"), utf8);
    EXPECT_EQ(nowhere.readText("S", "k"), core::Text());
    EXPECT_FALSE(std::filesystem::exists(dir.path("none.ini")));
}

TEST_F(IniStoreTest, UncommittedBatchIsWrittenWhenItGoes) {
    const core::Path path = dir.path("t.ini");
    {
        core::IniBatch batch(store, path);
        batch.setValue("A", "k", "1");
    }
    EXPECT_EQ(dir.read("t.ini"), newFileBytes("[A]\nk=1\n"));
}

// The caller can say why a write failed: the system's reason, and none for a refused name or
// value, where the file is fine and the input is not.
TEST_F(IniStoreTest, FailedWriteTellsTheSystemsReasonAndARefusedOneNone) {
    dir.write("plain.ini", "[A]\nk=1\n");
    EXPECT_FALSE(store.writeValue(dir.path("plain.ini/x.ini"), "A", "k", "v"));
    EXPECT_EQ(store.lastError(), std::errc::not_a_directory);
    EXPECT_FALSE(store.writeValue(dir.path("plain.ini"), "A", "k", "a\nb"));
    EXPECT_FALSE(store.lastError());
    EXPECT_FALSE(store.writeValue(dir.root(), "A", "k", "v"));
    EXPECT_TRUE(store.lastError());
    EXPECT_TRUE(store.writeValue(dir.path("plain.ini"), "A", "k", "2"));
    EXPECT_FALSE(store.lastError());
    EXPECT_EQ(dir.read("plain.ini"), "[A]\nk=2\n");
}

} // namespace

namespace {

// The engine over files held in memory, where the system can be made to fail on cue.
class IniStoreFaultTest : public ::testing::Test {
protected:
    FakeFileSystem files;
    InstantClock clock;
    core::IniStore store{files, clock};
    const core::Path path{"/fake/wwwc.ini"};
};

// A write that the system fails is reported with its reason, leaves the file as it was, and
// leaves no parse of the lost edit behind for later reads.
TEST_F(IniStoreFaultTest, WriteThatTheSystemFailsLeavesNothingBehind) {
    const core::Bytes before = "[PROXY]\nProxy=0\n";
    files.put(path, before);
    EXPECT_EQ(store.readValue(path, "PROXY", "Proxy"), Bytes("0"));
    files.failNextWrite(std::errc::no_space_on_device);
    {
        core::IniBatch batch(store, path);
        EXPECT_TRUE(batch.setValue("PROXY", "Proxy", "1"));
        EXPECT_TRUE(batch.setValue("PROXY", "pServer", "a.example"));
        EXPECT_FALSE(batch.commit());
        EXPECT_EQ(batch.error(), std::errc::no_space_on_device);
    }
    EXPECT_EQ(files.file(path)->bytes, before);
    EXPECT_EQ(store.readValue(path, "PROXY", "Proxy"), Bytes("0"));
    EXPECT_FALSE(store.readValue(path, "PROXY", "pServer"));

    files.failNextWrite(std::errc::io_error);
    EXPECT_FALSE(store.writeValue(path, "PROXY", "Proxy", "1"));
    EXPECT_EQ(store.lastError(), std::errc::io_error);
    EXPECT_TRUE(store.writeValue(path, "PROXY", "Proxy", "1"));
    EXPECT_FALSE(store.lastError());
}

// A file rewritten in place is written from its first changed byte on, so that a crash
// part-way spoils nothing before it.
TEST_F(IniStoreFaultTest, FileWrittenInPlaceIsRewrittenFromItsFirstChange) {
    const core::Bytes before = "[Main]\nx=1\n[PROXY]\npServer=old\n";
    files.put(path, before, true);
    EXPECT_TRUE(store.writeValue(path, "PROXY", "pServer", "new"));
    EXPECT_EQ(files.calls.inPlaceFrom, before.find("old"));
    EXPECT_EQ(files.file(path)->bytes, "[Main]\nx=1\n[PROXY]\npServer=new\n");
    // Cached from the write: the next write reads the file once under its lock, and only there.
    const int reads = files.calls.reads;
    EXPECT_EQ(store.readValue(path, "PROXY", "pServer"), Bytes("new"));
    EXPECT_EQ(files.calls.reads, reads);
}

// The lock is waited for as long as the store was told, 8 s unless told otherwise, on the
// store's clock.
TEST_F(IniStoreFaultTest, LockIsWaitedForAsLongAsTheStoreWasTold) {
    files.put(path, "[A]\n");
    EXPECT_TRUE(store.writeValue(path, "A", "k", "1"));
    EXPECT_EQ(files.calls.lockWait, std::chrono::milliseconds(8000));
    core::IniStore brief{files, clock, std::chrono::milliseconds(300)};
    EXPECT_TRUE(brief.writeValue(path, "A", "k", "2"));
    EXPECT_EQ(files.calls.lockWait, std::chrono::milliseconds(300));
    // A refused write takes no lock at all.
    const int locks = files.calls.locks;
    EXPECT_FALSE(store.writeValue(path, "A", "k=", "v"));
    EXPECT_EQ(files.calls.locks, locks);
}

} // namespace

namespace {

// A value that the file already holds, byte for byte as a write would leave it, is not written:
// no lock, no new file. Anything else (another spelling of the line, another value) is.
TEST_F(IniStoreFaultTest, AValueTheFileHoldsAlreadyTakesNoLock) {
    files.put(path, "[WINPOS]\nLeft=720\nTop = 600\nQ=\" a \"\n");
    EXPECT_EQ(store.readValue(path, "WINPOS", "Left"), Bytes("720"));
    const struct {
        const char* key;
        const char* value;
        bool written;
    } cases[] = {
        {"Left", "720", false}, {"LEFT", "720", false}, {"Q", " a ", false}, {"Left", "721", true},
        {"Top", "600", false},  {"Top", "60", true},    {"New", "1", true},
    };
    for (const auto& c : cases) {
        const int locksBefore = files.calls.locks;
        EXPECT_TRUE(store.writeValue(path, "WINPOS", c.key, c.value)) << c.key;
        EXPECT_EQ(files.calls.locks != locksBefore, c.written) << c.key << "=" << c.value;
        EXPECT_EQ(store.readValue(path, "WINPOS", c.key), Bytes(c.value)) << c.key;
    }
}

// Whether setValue would change a document, asked without changing it.
TEST(IniDocumentHolds, AnswersAsSetValueWould) {
    const core::Bytes text = "[S]\r\na=1\r\nb = 2 \r\nc\r\nd=\"x \"\r\ne=1;2\r\n[S]\r\nf=9\r\n";
    const struct {
        const char* key;
        const char* value;
    } cases[] = {{"a", "1"},  {"A", "1"},   {"a", "2"}, {"b", "2"}, {"b", "2 "}, {"c", ""},
                 {"d", "x "}, {"e", "1;2"}, {"f", "9"}, {"g", ""},  {"a", "\n"}, {" a ", "1"}};
    const core::IniDocument doc(text);
    for (const auto& c : cases) {
        core::IniDocument copy(text);
        const bool unchanged =
            copy.setValue("S", c.key, c.value) == core::IniDocument::Edit::Unchanged;
        EXPECT_EQ(doc.holds("S", c.key, c.value), unchanged) << c.key << "=" << c.value;
    }
    EXPECT_FALSE(doc.holds("T", "a", "1"));
}

} // namespace
