#pragma once

#include "core/IniDocument.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QLockFile;

namespace platform {

// One entry line of a section: its key, and its value when the line has "=".
struct IniEntry {
    QByteArray key;
    std::optional<QByteArray> value;
};

// INI files on disk. Reads go through a cache of parsed files that is used only while the
// file's identity, size and modification time are unchanged. A write is atomic (a new file
// renamed over the old one) and made under a lock file beside it, on a fresh read taken
// under that lock, so that a crash never leaves half a file and two programs writing one file
// never lose each other's keys. A file whose folder we may not write, that has more than one
// link or that belongs to someone else is rewritten in place instead (from its first changed
// byte), under flock on the file itself and, where the folder allows, the lock file beside it. A
// write through a symbolic link writes the file it points to when the link is the user's own or
// root's; anyone else's link fails the write. An existing file keeps its permissions (and, when
// run as root, its owner), a new one is readable by its owner only, and a missing folder is
// created for the owner only. Files over 256 MiB, and anything that is not a regular file, read
// as empty and are never written; neither is a file that cannot be read. A lock file beside the
// file that nobody holds and that we can neither take over nor remove (someone else's, in a
// sticky folder) does not block the write: it is then made in place under flock.
//
// A missing or unreadable file reads as an empty one; iniFileState tells the two apart.
std::optional<QByteArray> iniReadValue(const QString& path, QByteArrayView section,
                                       QByteArrayView key);
QList<QByteArray> iniSectionNames(const QString& path);
QList<IniEntry> iniSectionEntries(const QString& path, QByteArrayView section);

// Whether a file is there to be read: Missing when nothing is at the path, Unreadable when
// something is there that cannot be read as a file (no permission, no regular file, too large).
enum class IniFileState { Readable, Missing, Unreadable };
IniFileState iniFileState(const QString& path);

// Whether an existing file is one that a write could change: false for a file we may not write
// (its permissions), a link on the way that someone else made, or no regular file. Other
// failures (a full disk, a lock held too long) show only when the write is made.
bool iniMayWrite(const QString& path);

// Each returns whether the file on disk holds the change afterwards: false when a name or
// value was refused (the file is then untouched) or the file could not be written.
bool iniWriteValue(const QString& path, QByteArrayView section, QByteArrayView key,
                   QByteArrayView value);
bool iniRemoveKey(const QString& path, QByteArrayView section, QByteArrayView key);
bool iniRemoveSection(const QString& path, QByteArrayView section);

// Forgets every cached parse (benchmarks and tests that want a cold start).
void iniClearCache();

// How long a write waits for a lock that another writer holds; 0 restores the normal 8 seconds.
// For tests, so that they need not wait that long for a writer that never lets go.
void iniSetLockWaitForTesting(int ms);

// While one of these lives, each file is looked at (one stat) by its first read only, and the
// scope's later reads of it use that parse: many reads of a large file, such as loading every
// profile name, then cost no system call each. Writes of this process stay visible (the scope
// sees the parse that the write left), changes by other programs are seen from the next scope
// on. Scopes nest; only the outermost one counts.
class IniReadScope {
public:
    IniReadScope();
    ~IniReadScope();
    IniReadScope(const IniReadScope&) = delete;
    IniReadScope& operator=(const IniReadScope&) = delete;
};

// Several edits of one file made with one read and one atomic write. The file's lock is
// taken at the first edit and held until commit, so reads through the batch see its pending
// edits and nobody else changes the file meanwhile. Destroying an uncommitted batch commits it.
class IniBatch {
public:
    explicit IniBatch(const QString& path);
    ~IniBatch();
    IniBatch(const IniBatch&) = delete;
    IniBatch& operator=(const IniBatch&) = delete;

    std::optional<QByteArray> value(QByteArrayView section, QByteArrayView key);
    QList<QByteArray> sectionNames();
    QList<IniEntry> sectionEntries(QByteArrayView section);

    // False when the edit was refused or the file could not be locked or read. The batch is
    // all or nothing: after one such failure commit writes none of its edits.
    bool setValue(QByteArrayView section, QByteArrayView key, QByteArrayView value);
    bool removeKey(QByteArrayView section, QByteArrayView key);
    bool removeSection(QByteArrayView section);

    // Writes the pending edits and releases the lock. True when every edit of the batch
    // reached the disk (or none needed writing); false, with the file untouched, when any
    // edit failed.
    bool commit();

    // What tells one version of a file from another without reading it.
    struct Stamp {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 seconds = 0;
        qint64 nanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };

private:
    enum class Load { Ready, NothingThere, Failed };
    Load load(bool create);
    bool apply(core::IniDocument::Edit edit);
    // A removal: nothing to do in a file that is not there.
    template <typename Remove> bool removeWith(bool valid, Remove remove);
    void release(); // drops the locks

    QString m_path;
    QString m_target;
    std::unique_ptr<QLockFile> m_lock;
    std::optional<core::IniDocument> m_doc;
    Stamp m_readStamp;
    std::optional<size_t> m_readHash; // of the bytes read, when the parse came with edits
    bool m_exists = false;
    unsigned m_mode = 0;
    unsigned m_owner = 0;
    unsigned m_group = 0;
    bool m_registered = false; // in this process's set of locked files
    bool m_inPlace = false;
    int m_inPlaceFd = -1;   // the file written in place, holding its flock
    QByteArray m_readBytes; // what that file held, to rewrite only what changes
    bool m_changed = false;
    bool m_failed = false;
    bool m_loadFailed = false;
};

} // namespace platform
