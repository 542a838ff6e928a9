#include "ini/IniFile.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSaveFile>
#include <QSet>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

using core::IniDocument;

namespace {

core::BytesView view(QByteArrayView bytes) {
    return core::BytesView(bytes.data(), size_t(bytes.size()));
}

QByteArray toQt(const core::Bytes& bytes) {
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

std::optional<QByteArray> toQt(const std::optional<core::Bytes>& bytes) {
    return bytes ? std::optional<QByteArray>(toQt(*bytes)) : std::nullopt;
}

QList<QByteArray> toQt(const std::vector<core::Bytes>& list) {
    QList<QByteArray> out;
    out.reserve(qsizetype(list.size()));
    for (const core::Bytes& bytes : list)
        out.append(toQt(bytes));
    return out;
}

QList<IniEntry> toQt(const std::vector<IniDocument::Entry>& entries) {
    QList<IniEntry> out;
    out.reserve(qsizetype(entries.size()));
    for (const IniDocument::Entry& entry : entries)
        out.append(IniEntry{toQt(entry.key), toQt(entry.value)});
    return out;
}

using Stamp = IniBatch::Stamp;

// Larger files are not INI files this program could have written; they read as empty and
// are never rewritten.
constexpr qint64 MaxFileSize = 256 * 1024 * 1024;
// How long a write waits for another program's lock before it gives up, and the age after
// which a lock counts as left behind even when its owner cannot be checked (a lock made on
// another machine). A lock whose owner process is gone is taken over at once, and a live
// writer's lock never is: QLockFile holds flock on it and removes no lock held that way. No
// write of ours holds a lock for more than a fraction of a second.
constexpr int LockTimeoutMs = 8000;
int g_lockTimeoutMs = LockTimeoutMs; // shortened by tests that wait for a live writer
constexpr int StaleLockMs = 5000;
// Between two tries for a lock a writer sleeps a random time up to this long: writers that
// start together then do not retry in step, and the lock passes on within milliseconds.
constexpr int MaxRetrySleepMs = 12;
// An edited parse stays cached while its added text is small next to the original.
constexpr qsizetype CacheSlack = 64 * 1024;
constexpr int MaxCachedFiles = 8;

struct CacheEntry {
    IniDocument doc;
    Stamp stamp;
    // Of the bytes the parse stands for, when it holds edits; none while the parse is of the
    // file's bytes as read, which it keeps and which are compared instead.
    std::optional<size_t> hash;
    qsizetype size = 0;
    // The read scope in which the stamp was last found to match the file, 0 for none.
    quint64 checkedInScope = 0;
};

// The program reads and writes its files from one thread, so these need no lock.
QHash<QString, CacheEntry> g_cache; // by path as given
QSet<QString> g_locked;             // files this process holds the lock of
int g_readScopeDepth = 0;
quint64 g_readScope = 0; // numbers the outermost read scopes

Stamp stampOf(const struct stat& st) {
    return Stamp{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                 qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec)};
}

size_t contentHash(const QByteArray& bytes) {
    return qHash(QByteArrayView(bytes), 0x5eed);
}

void storeInCache(const QString& target, CacheEntry entry) {
    if (g_cache.size() >= MaxCachedFiles && !g_cache.contains(target))
        g_cache.clear();
    g_cache.emplace(target, std::move(entry)); // insert() would copy the whole parse
}

void dropFromCache(const QString& target) {
    g_cache.remove(target);
}

// Follows symbolic links to the file that is really read and written, even when that file
// does not exist yet. Only links of the user's own or root's are followed, whatever folder
// they are in (the rule the kernel keeps for sticky folders): a link that someone else made
// could point our write at any file of ours. None when such a link is on the way.
std::optional<QString> resolveTarget(const QString& path) {
    QString current = QFileInfo(path).absoluteFilePath();
    for (int depth = 0; depth < 40; ++depth) {
        const QByteArray name = QFile::encodeName(current);
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        if (st.st_uid != ::geteuid() && st.st_uid != 0)
            return std::nullopt;
        QByteArray link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(name.constData(), link.data(), size_t(link.size()));
        if (n <= 0 || n >= link.size())
            return std::nullopt;
        link.truncate(n);
        const QString next = QFile::decodeName(link);
        // A relative target counts from the link's own folder, as the kernel takes it.
        current = next.startsWith(QLatin1Char('/'))
                      ? next
                      : QFileInfo(current).path() + QLatin1Char('/') + next;
    }
    return std::nullopt; // a loop
}

// Creates the missing folders of a path, each for the owner only.
bool makeFolders(const QString& dir) {
    if (QFileInfo(dir).isDir())
        return true;
    const QString parent = QFileInfo(dir).absolutePath();
    if (parent == dir || !makeFolders(parent))
        return false;
    return ::mkdir(QFile::encodeName(dir).constData(), 0700) == 0 || errno == EEXIST;
}

struct FileRead {
    enum Status { Ok, Missing, Failed } status = Failed;
    QByteArray bytes;
    Stamp stamp;
    unsigned mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
};

// Opens without blocking (a FIFO or device named as the file must not hang the program).
class Fd {
public:
    Fd() = default;
    explicit Fd(const QString& path, int access = O_RDONLY) {
        m_fd =
            ::open(QFile::encodeName(path).constData(), access | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        m_error = m_fd < 0 ? errno : 0;
    }
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)), m_error(other.m_error) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
            m_error = other.m_error;
        }
        return *this;
    }
    void reset() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    int get() const { return m_fd; }
    int error() const { return m_error; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd = -1;
    int m_error = 0;
};

// Accepts only a regular file. With readBytes false the bytes are left unread.
FileRead openFile(int fd, int openError, bool readBytes) {
    FileRead result;
    if (fd < 0) {
        result.status =
            (openError == ENOENT || openError == ENOTDIR) ? FileRead::Missing : FileRead::Failed;
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MaxFileSize)
        return result;
    result.stamp = stampOf(st);
    result.mode = unsigned(st.st_mode & 07777);
    result.owner = st.st_uid;
    result.group = st.st_gid;
    result.status = FileRead::Ok;
    if (!readBytes)
        return result;
    result.bytes.resize(qsizetype(st.st_size));
    qsizetype done = 0;
    for (;;) {
        if (done == result.bytes.size()) {
            // The file grew since fstat: keep reading to its end, within the limit.
            if (result.bytes.size() >= MaxFileSize) {
                result.status = FileRead::Failed;
                return result;
            }
            result.bytes.resize(std::min<qsizetype>(result.bytes.size() * 2 + 4096, MaxFileSize));
        }
        const ssize_t n = ::pread(fd, result.bytes.data() + done,
                                  size_t(result.bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.status = FileRead::Failed;
            return result;
        }
        if (n == 0)
            break;
        done += n;
    }
    result.bytes.truncate(done);
    return result;
}

// Runs fn on the parse of the file as it is now, from the cache when the file is unchanged.
// The cache is keyed by the path as the caller gives it; the stamp says whether the file
// behind that path is still the one that was parsed, so an unchanged file costs one stat.
// Inside a read scope a file found unchanged is not looked at again: the scope's reads all
// see the file as its first read found it.
template <typename Fn> auto withDocument(const QString& path, Fn fn) {
    static const IniDocument empty;
    if (path.isEmpty())
        return fn(empty);
    const auto cached = g_cache.find(path);
    if (cached != g_cache.end() && g_readScopeDepth > 0 && cached->checkedInScope == g_readScope)
        return fn(cached->doc);
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return fn(empty);
    if (cached != g_cache.end() && cached->stamp == stampOf(st)) {
        if (g_readScopeDepth > 0)
            cached->checkedInScope = g_readScope;
        return fn(cached->doc);
    }
    Fd fd(path);
    const FileRead file = openFile(fd.get(), fd.error(), true);
    if (file.status != FileRead::Ok)
        return fn(empty);
    CacheEntry entry{IniDocument(file.bytes.toStdString()), file.stamp, std::nullopt,
                     file.bytes.size(), g_readScopeDepth > 0 ? g_readScope : 0};
    // Cache the parse only when it matches the stamp, that is when nobody wrote the file in
    // place while it was read.
    if (::fstat(fd.get(), &st) != 0 || !(stampOf(st) == file.stamp))
        return fn(entry.doc);
    auto result = fn(entry.doc);
    storeInCache(path, std::move(entry));
    return result;
}

// Writes a new file and renames it over the old one. The new file gets the old one's
// permissions and, where the system lets us (running as root), its owner.
bool saveFile(const QString& target, const QByteArray& bytes, const FileRead* old) {
    QSaveFile file(target);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const int fd = file.handle();
    if (old && (old->owner != ::geteuid() || old->group != ::getegid()))
        (void)!::fchown(fd, old->owner, old->group); // best effort: only root may give files away
    if (::fchmod(fd, mode_t(old ? old->mode : 0600)) != 0 || file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Rewrites an open file in place, from the first byte that changes: links, owner and
// permissions stay, and a crash part-way spoils no byte before the first change.
bool writeInPlace(int fd, const QByteArray& old, const QByteArray& bytes) {
    qsizetype from = 0;
    const qsizetype common = std::min(old.size(), bytes.size());
    while (from < common && old[from] == bytes[from])
        ++from;
    for (qsizetype at = from; at < bytes.size();) {
        const ssize_t n =
            ::pwrite(fd, bytes.constData() + at, size_t(bytes.size() - at), off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
    }
    if (bytes.size() < old.size() && ::ftruncate(fd, off_t(bytes.size())) != 0)
        return false;
    return ::fdatasync(fd) == 0 || errno == EINVAL; // some file systems cannot sync
}

void sleepBeforeRetry(const QDeadlineTimer& deadline) {
    static std::minstd_rand random(std::random_device{}() ^ quint32(::getpid()));
    const int wanted = std::uniform_int_distribution<int>(1, MaxRetrySleepMs)(random);
    const qint64 left = deadline.remainingTime();
    ::usleep(useconds_t(1000 * std::min<qint64>(wanted, std::max<qint64>(left, 0))));
}

// Whether the first line of a lock file is a process id, as every lock of a QLockFile's has
// once its writer got that far.
bool holdsProcessId(int fd) {
    char head[32];
    const ssize_t n = ::pread(fd, head, sizeof head, 0);
    if (n <= 0)
        return false;
    ssize_t i = 0;
    while (i < n && head[i] >= '0' && head[i] <= '9')
        ++i;
    return i > 0 && i < n && head[i] == '\n';
}

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

// Takes over a lock file that its writer left without its process id (killed between
// creating it and writing to it) or that holds something else, once no process holds it:
// a live QLockFile keeps its file locked with flock for as long as it holds it. A writer that
// has just created its lock holds flock microseconds later, so the same unlocked, empty lock
// file must be seen on two tries, a sleep apart, before it goes. Qt's own rule for such a
// file would wait for its stale time. Locks with a process id are Qt's to judge.
bool removeDeadLock(const QString& lockPath, FileId& seenDead) {
    const QByteArray name = QFile::encodeName(lockPath);
    Fd fd(lockPath);
    if (fd.get() < 0) {
        seenDead = {};
        return false;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || holdsProcessId(fd.get()) ||
        ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        seenDead = {};
        return false;
    }
    const FileId id{st.st_dev, st.st_ino};
    if (!(seenDead == id)) {
        seenDead = id;
        return false;
    }
    // Removed under Qt's own removal lock, so that no other program removes it at the same
    // moment (and with it a fresh lock made in its place).
    QLockFile removal(lockPath + QStringLiteral(".rmlock"));
    removal.setStaleLockTime(StaleLockMs);
    bool removed = false;
    if (removal.tryLock(0)) {
        struct stat now {};
        removed = ::stat(name.constData(), &now) == 0 && FileId{now.st_dev, now.st_ino} == id &&
                  ::unlink(name.constData()) == 0;
        removal.unlock();
    }
    seenDead = {};
    return removed;
}

// Whether a lock file is someone else's that we can neither take over nor remove (it lies in
// a sticky folder of someone else's) and that no writer holds: a live QLockFile keeps flock on
// its lock file for as long as it holds it. As for an empty lock, the same unheld file must be
// seen on two tries, a sleep apart, since its writer takes flock just after making it. Such a
// file would block every write for good; the write then relies on flock on the file itself,
// which every writer that meets that lock file takes too.
bool isStuckLock(const QString& lockPath, FileId& seenStuck) {
    const uid_t me = ::geteuid();
    const QByteArray name = QFile::encodeName(lockPath);
    const QByteArray folder = QFile::encodeName(QFileInfo(lockPath).absolutePath());
    struct stat lockStat {};
    struct stat folderStat {};
    if (me == 0 || ::lstat(name.constData(), &lockStat) != 0 || !S_ISREG(lockStat.st_mode) ||
        lockStat.st_uid == me || ::stat(folder.constData(), &folderStat) != 0 ||
        !(folderStat.st_mode & S_ISVTX) || folderStat.st_uid == me) {
        seenStuck = {};
        return false;
    }
    // A lock file we may not even open cannot be told from a live one.
    Fd fd(lockPath, O_RDONLY | O_NOFOLLOW);
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || st.st_ino != lockStat.st_ino ||
        st.st_dev != lockStat.st_dev || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        seenStuck = {};
        return false;
    }
    const FileId id{st.st_dev, st.st_ino};
    if (seenStuck == id)
        return true;
    seenStuck = id;
    return false;
}

// Waits for the lock beside a file until the deadline, trying again after short random sleeps.
// Sets stuck, and gives up at once, when the lock file is one that nobody holds and that we
// can neither take over nor remove.
bool acquireLock(QLockFile& lock, const QDeadlineTimer& deadline, bool& stuck) {
    // Qt's removal lock can be left empty by a killed writer just as the lock itself.
    const QString removal = lock.fileName() + QStringLiteral(".rmlock");
    FileId seenDead;
    FileId seenDeadRemoval;
    FileId seenStuck;
    stuck = false;
    for (;;) {
        if (lock.tryLock(0))
            return true;
        if (lock.error() != QLockFile::LockFailedError)
            return false;
        const bool lockGone = removeDeadLock(lock.fileName(), seenDead);
        if (removeDeadLock(removal, seenDeadRemoval) || lockGone)
            continue;
        if (isStuckLock(lock.fileName(), seenStuck)) {
            stuck = true;
            return false;
        }
        if (deadline.hasExpired())
            return false;
        sleepBeforeRetry(deadline);
    }
}

// Waits for flock on a file written in place. The kernel drops it with its holder, so a
// crashed writer never blocks the next one.
bool acquireFlock(int fd, const QDeadlineTimer& deadline) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (deadline.hasExpired())
            return false;
        sleepBeforeRetry(deadline);
    }
}

} // namespace

std::optional<QByteArray> iniReadValue(const QString& path, QByteArrayView section,
                                       QByteArrayView key) {
    return withDocument(
        path, [&](const IniDocument& doc) { return toQt(doc.value(view(section), view(key))); });
}

QList<QByteArray> iniSectionNames(const QString& path) {
    return withDocument(path, [](const IniDocument& doc) { return toQt(doc.sectionNames()); });
}

QList<IniEntry> iniSectionEntries(const QString& path, QByteArrayView section) {
    return withDocument(
        path, [&](const IniDocument& doc) { return toQt(doc.sectionEntries(view(section))); });
}

bool iniWriteValue(const QString& path, QByteArrayView section, QByteArrayView key,
                   QByteArrayView value) {
    IniBatch batch(path);
    const bool ok = batch.setValue(section, key, value);
    return batch.commit() && ok;
}

bool iniRemoveKey(const QString& path, QByteArrayView section, QByteArrayView key) {
    IniBatch batch(path);
    const bool ok = batch.removeKey(section, key);
    return batch.commit() && ok;
}

bool iniRemoveSection(const QString& path, QByteArrayView section) {
    IniBatch batch(path);
    const bool ok = batch.removeSection(section);
    return batch.commit() && ok;
}

IniFileState iniFileState(const QString& path) {
    if (path.isEmpty())
        return IniFileState::Missing;
    Fd fd(path);
    switch (openFile(fd.get(), fd.error(), false).status) {
    case FileRead::Ok:
        return IniFileState::Readable;
    case FileRead::Missing:
        return IniFileState::Missing;
    case FileRead::Failed:
        break;
    }
    return IniFileState::Unreadable;
}

bool iniMayWrite(const QString& path) {
    if (path.isEmpty())
        return false;
    const std::optional<QString> target = resolveTarget(path);
    if (!target)
        return false;
    const QByteArray name = QFile::encodeName(*target);
    struct stat st {};
    return ::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(name.constData(), W_OK) == 0;
}

void iniSetLockWaitForTesting(int ms) {
    g_lockTimeoutMs = ms > 0 ? ms : LockTimeoutMs;
}

void iniClearCache() {
    g_cache.clear();
}

IniReadScope::IniReadScope() {
    if (g_readScopeDepth++ == 0)
        ++g_readScope;
}

IniReadScope::~IniReadScope() {
    --g_readScopeDepth;
}

IniBatch::IniBatch(const QString& path) : m_path(path) {}

IniBatch::~IniBatch() {
    commit();
}

IniBatch::Load IniBatch::load(bool create) {
    if (m_doc)
        return Load::Ready;
    if (m_loadFailed)
        return Load::Failed;
    auto fail = [this] {
        m_loadFailed = true;
        release();
        return Load::Failed;
    };

    if (m_path.isEmpty())
        return fail(); // an unbound object has no file to write
    const std::optional<QString> target = resolveTarget(m_path);
    if (!target)
        return fail(); // someone else's link is never written through
    m_target = *target;
    const QString dir = QFileInfo(m_target).absolutePath();
    if (!QFileInfo(dir).isDir()) {
        if (!create)
            return Load::NothingThere;
        if (!makeFolders(dir))
            return fail();
    }

    // A second lock of our own would only wait for itself to time out.
    if (g_locked.contains(m_target))
        return fail();
    g_locked.insert(m_target);
    m_registered = true;
    const QDeadlineTimer deadline(g_lockTimeoutMs);
    // The lock file and the save by rename need a folder we may write; without one the file
    // is written in place, under flock on the file itself.
    bool folderWritable = ::access(QFile::encodeName(dir).constData(), W_OK | X_OK) == 0;
    if (folderWritable) {
        m_lock = std::make_unique<QLockFile>(m_target + QStringLiteral(".lock"));
        m_lock->setStaleLockTime(StaleLockMs);
        bool stuck = false;
        if (!acquireLock(*m_lock, deadline, stuck)) {
            m_lock.reset();
            if (!stuck)
                return fail();
            // Someone else's dead lock that stays: written as where no lock file can be made.
            folderWritable = false;
        }
    }

    Fd fd;
    for (int attempt = 0;; ++attempt) {
        // A file with other links, or another owner, is written in place too, so that its
        // links and owner stay.
        // The links were followed above; one that appears here since is not followed.
        struct stat st {};
        const QByteArray name = QFile::encodeName(m_target);
        const bool exists = ::lstat(name.constData(), &st) == 0;
        m_inPlace = exists && S_ISREG(st.st_mode) &&
                    (!folderWritable || st.st_nlink > 1 || st.st_uid != ::geteuid());
        if (!m_inPlace) {
            fd = Fd(m_target, O_RDONLY | O_NOFOLLOW);
            break;
        }
        fd = Fd(m_target, O_RDWR | O_NOFOLLOW);
        if (fd.get() < 0 || !acquireFlock(fd.get(), deadline))
            return fail();
        // A writer that renamed a new file over this one meanwhile leaves this one orphaned.
        struct stat held {};
        struct stat now {};
        if (::fstat(fd.get(), &held) == 0 && ::lstat(name.constData(), &now) == 0 &&
            held.st_dev == now.st_dev && held.st_ino == now.st_ino)
            break;
        if (attempt == 3)
            return fail();
    }
    if (!m_inPlace && !folderWritable && create)
        return fail(); // no file to write in place, and none can be made
    // The fresh read under the lock: the cached parse serves only when it is of these bytes.
    FileRead file = openFile(fd.get(), fd.error(), true);
    if (m_inPlace)
        m_inPlaceFd = fd.release(); // holds the flock until the batch ends
    if (file.status == FileRead::Failed)
        return fail();
    m_exists = file.status == FileRead::Ok;
    m_mode = file.mode;
    m_owner = file.owner;
    m_group = file.group;
    m_readStamp = file.stamp;
    m_readHash.reset();
    if (m_inPlace)
        m_readBytes = file.bytes;
    auto cached = g_cache.find(m_path);
    if (cached != g_cache.end() && cached->size == file.bytes.size()) {
        // An unedited parse is compared with the bytes themselves, which costs less than
        // hashing them.
        if (cached->hash)
            m_readHash = contentHash(file.bytes);
        if (cached->hash ? *cached->hash == *m_readHash
                         : view(cached->doc.originalBytes()) == view(file.bytes)) {
            m_doc.emplace(std::move(cached->doc));
            g_cache.erase(cached);
        }
    }
    if (!m_doc)
        m_doc.emplace(file.bytes.toStdString());
    return Load::Ready;
}

void IniBatch::release() {
    if (m_inPlaceFd >= 0) {
        ::close(m_inPlaceFd); // drops the flock
        m_inPlaceFd = -1;
    }
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
    }
    if (m_registered) {
        g_locked.remove(m_target);
        m_registered = false;
    }
    m_readBytes.clear();
    m_inPlace = false;
}

bool IniBatch::apply(IniDocument::Edit edit) {
    switch (edit) {
    case IniDocument::Edit::Changed:
        m_changed = true;
        return true;
    case IniDocument::Edit::Unchanged:
        return true;
    case IniDocument::Edit::Refused:
        break;
    }
    m_failed = true;
    return false;
}

std::optional<QByteArray> IniBatch::value(QByteArrayView section, QByteArrayView key) {
    return m_doc ? toQt(m_doc->value(view(section), view(key)))
                 : iniReadValue(m_path, section, key);
}

QList<QByteArray> IniBatch::sectionNames() {
    return m_doc ? toQt(m_doc->sectionNames()) : iniSectionNames(m_path);
}

QList<IniEntry> IniBatch::sectionEntries(QByteArrayView section) {
    return m_doc ? toQt(m_doc->sectionEntries(view(section))) : iniSectionEntries(m_path, section);
}

bool IniBatch::setValue(QByteArrayView section, QByteArrayView key, QByteArrayView value) {
    // Refuse before touching the file, so that a refused write costs no lock and no read.
    if (!IniDocument::isValidSection(view(section)) || !IniDocument::isValidKey(view(key)) ||
        !IniDocument::isValidValue(view(value)))
        return apply(IniDocument::Edit::Refused);
    if (load(true) != Load::Ready)
        return apply(IniDocument::Edit::Refused);
    return apply(m_doc->setValue(view(section), view(key), view(value)));
}

template <typename Remove> bool IniBatch::removeWith(bool valid, Remove remove) {
    if (!valid)
        return apply(IniDocument::Edit::Refused);
    switch (load(false)) {
    case Load::NothingThere:
        return true;
    case Load::Failed:
        return apply(IniDocument::Edit::Refused);
    case Load::Ready:
        break;
    }
    return apply(remove(*m_doc));
}

bool IniBatch::removeKey(QByteArrayView section, QByteArrayView key) {
    return removeWith(IniDocument::isValidSection(view(section)) &&
                          IniDocument::isValidKey(view(key)),
                      [&](IniDocument& doc) { return doc.removeKey(view(section), view(key)); });
}

bool IniBatch::removeSection(QByteArrayView section) {
    return removeWith(IniDocument::isValidSection(view(section)),
                      [&](IniDocument& doc) { return doc.removeSection(view(section)); });
}

bool IniBatch::commit() {
    bool ok = !m_failed;
    if (m_doc) {
        if (m_failed) {
            // All or nothing: one refused edit drops the whole batch, and the parse that holds
            // its other edits must not serve later reads.
            dropFromCache(m_path);
        } else if (m_changed) {
            const QByteArray bytes = toQt(m_doc->toBytes());
            struct stat st {};
            FileRead old;
            old.mode = m_mode;
            old.owner = m_owner;
            old.group = m_group;
            const bool written = m_inPlace ? writeInPlace(m_inPlaceFd, m_readBytes, bytes)
                                           : saveFile(m_target, bytes, m_exists ? &old : nullptr);
            if (written && ::stat(QFile::encodeName(m_target).constData(), &st) == 0) {
                if (m_doc->addedSize() <= std::max(m_doc->originalSize(), size_t(CacheSlack)))
                    storeInCache(
                        m_path, {std::move(*m_doc), stampOf(st), contentHash(bytes), bytes.size()});
                else
                    dropFromCache(m_path); // cheaper to parse afresh than to hold it twice
            } else {
                ok = false;
                dropFromCache(m_path);
            }
        } else if (m_exists) {
            storeInCache(m_path, {std::move(*m_doc), m_readStamp, m_readHash, m_readStamp.size});
        }
        m_doc.reset();
    }
    release();
    m_changed = m_failed = m_loadFailed = false;
    return ok;
}

} // namespace platform
