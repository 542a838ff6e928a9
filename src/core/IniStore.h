#pragma once

#include "core/Clock.h"
#include "core/FileSystem.h"
#include "core/IniDocument.h"
#include "core/Text.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace core {

// Whether a file is there to be read: Missing when nothing is at the path, Unreadable when
// something is there that cannot be read as a file (no permission, no regular file, too large).
enum class IniFileState { Readable, Missing, Unreadable };

class IniBatch;

// What a file held when it was read, to tell later whether another writer has changed it since:
// a hash of its bytes and their number, a missing file counting as an empty one. Its stamp would
// not do, since modification times can be coarser than two writes.
struct IniContent {
    std::size_t hash = 0;
    std::size_t size = 0;
    bool operator==(const IniContent&) const = default;
};

// INI files on disk. Reads go through a cache of parsed files that is used only while the
// file's identity, size and modification time are unchanged. A write is atomic (a new file
// put in the old one's place) and made under the file's lock, on a fresh read taken under
// that lock, so that a crash never leaves half a file and two programs writing one file never
// lose each other's keys. Where the system says the file must be rewritten in place, it is,
// from its first changed byte. Files over 256 MiB, and anything that is not a regular file,
// read as empty and are never written; neither is a file that cannot be read.
//
// A missing or unreadable file reads as an empty one; fileState tells the two apart. The
// store is used from one thread.
class IniStore {
public:
    IniStore(FileSystem& files, Clock& clock,
             std::chrono::milliseconds lockWait = std::chrono::seconds(8));
    IniStore(const IniStore&) = delete;
    IniStore& operator=(const IniStore&) = delete;
    ~IniStore();

    std::optional<Bytes> readValue(const Path& path, BytesView section, BytesView key);
    std::vector<Bytes> sectionNames(const Path& path);
    std::vector<IniDocument::Entry> sectionEntries(const Path& path, BytesView section);
    IniFileState fileState(const Path& path);
    // Hands look the file's bytes as a read sees them (this store's own writes included),
    // without a copy where it can; empty bytes for a missing or unreadable file.
    void readBytes(const Path& path, const std::function<void(BytesView)>& look);

    // The file's content as the reads see it now; inside a read scope, as that scope's reads
    // see it.
    IniContent content(const Path& path);

    // Whether an existing file is one that a write could change: false for a file we may not
    // write (its permissions), a link on the way that a write must not follow, or no regular
    // file. Other failures (a full disk, a lock held too long) show only when the write is made.
    bool mayWrite(const Path& path);

    // Each returns whether the file on disk holds the change afterwards: false when a name or
    // value was refused (the file is then untouched) or the file could not be written.
    bool writeValue(const Path& path, BytesView section, BytesView key, BytesView value);
    bool removeKey(const Path& path, BytesView section, BytesView key);
    bool removeSection(const Path& path, BytesView section);

    // Forgets every cached parse (benchmarks and tests that want a cold start).
    void clearCache();

    // The system's reason for the last failed write; empty when it was refused input or when
    // the write went through.
    std::error_code lastError() const { return m_lastError; }

private:
    friend class IniBatch;
    friend class IniReadScope;

    struct CacheEntry {
        IniDocument doc;
        FileStamp stamp;
        // Of the bytes the parse stands for, when it holds edits; none while the parse is of
        // the file's bytes as read, which it keeps and which are compared instead.
        std::optional<std::size_t> hash;
        std::size_t size = 0;
        // The read scope in which the stamp was last found to match the file, 0 for none.
        std::uint64_t checkedInScope = 0;
    };

    template <typename Fn> auto withDocument(const Path& path, Fn fn);
    void storeInCache(const Path& path, CacheEntry entry);
    void dropFromCache(const Path& path);
    template <typename Edit> bool writeWith(const Path& path, Edit edit);
    bool holdsAlready(const Path& path, BytesView section, BytesView key, BytesView value);

    FileSystem& m_files;
    Clock& m_clock;
    std::chrono::milliseconds m_lockWait;
    const IniDocument m_empty;
    std::unordered_map<Path::string_type, CacheEntry> m_cache; // by path as given
    std::set<Path::string_type> m_locked;                      // files this store holds locked
    int m_readScopeDepth = 0;
    std::uint64_t m_readScope = 0; // numbers the outermost read scopes
    std::error_code m_lastError;
};

// While one of these lives, each file is looked at (one stat) by its first read only, and the
// scope's later reads of it use that parse: many reads of a large file, such as loading every
// profile name, then cost no system call each. Writes through the store stay visible (the
// scope sees the parse that the write left), changes by other programs are seen from the next
// scope on. Scopes nest; only the outermost one counts.
class IniReadScope {
public:
    explicit IniReadScope(IniStore& store);
    ~IniReadScope();
    IniReadScope(const IniReadScope&) = delete;
    IniReadScope& operator=(const IniReadScope&) = delete;

private:
    IniStore& m_store;
};

// Several edits of one file made with one read and one atomic write. The file's lock is
// taken at the first edit and held until commit, so reads through the batch see its pending
// edits and nobody else changes the file meanwhile. Destroying an uncommitted batch commits it.
class IniBatch {
public:
    IniBatch(IniStore& store, const Path& path);
    ~IniBatch();
    IniBatch(const IniBatch&) = delete;
    IniBatch& operator=(const IniBatch&) = delete;

    std::optional<Bytes> value(BytesView section, BytesView key);
    std::vector<Bytes> sectionNames();
    std::vector<IniDocument::Entry> sectionEntries(BytesView section);

    // The file's content as read under the lock, before the batch's own edits: it tells
    // whether someone else wrote the file since an earlier read, and nobody can write it
    // between this look and the commit. Nothing when the file could not be locked or read (the
    // edits then fail as well).
    std::optional<IniContent> contentAsFound();
    // After a commit that succeeded, the file's content as the commit left it: what it wrote,
    // or, when there was nothing to write, what contentAsFound gave. Nothing otherwise.
    std::optional<IniContent> contentAsLeft() const { return m_leftContent; }

    // False when the edit was refused or the file could not be locked or read. The batch is
    // all or nothing: after one such failure commit writes none of its edits.
    bool setValue(BytesView section, BytesView key, BytesView value);
    bool removeKey(BytesView section, BytesView key);
    bool removeSection(BytesView section);

    // Writes the pending edits and releases the lock. True when every edit of the batch
    // reached the disk (or none needed writing); false, with the file untouched, when any
    // edit failed.
    bool commit();
    // The system's reason why the batch failed; empty when it did not, or when an edit was
    // refused.
    std::error_code error() const { return m_error; }

private:
    enum class Load { Ready, NothingThere, Failed };
    Load load(bool create);
    bool apply(IniDocument::Edit edit);
    // A removal: nothing to do in a file that is not there.
    template <typename Remove> bool removeWith(bool valid, Remove remove);
    void release(); // drops the lock

    IniStore& m_store;
    Path m_path;
    Path m_target;
    std::unique_ptr<LockedFile> m_lock;
    std::optional<IniDocument> m_doc;
    FileStamp m_readStamp;
    std::optional<std::size_t> m_readHash; // of the bytes read, when the parse came with edits
    Bytes m_readBytes;                     // what a file written in place held
    std::optional<IniContent> m_foundContent;
    std::optional<IniContent> m_leftContent;
    bool m_originalIsFile = false; // the parse's original bytes are the file's as read
    bool m_exists = false;
    bool m_registered = false; // in the store's set of locked files
    bool m_changed = false;
    bool m_failed = false;
    bool m_loadFailed = false;
    std::error_code m_error;
};

} // namespace core
