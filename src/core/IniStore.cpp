#include "core/IniStore.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace core {

namespace {

// Larger files are not INI files this program could have written; they read as empty and
// are never rewritten.
constexpr std::uint64_t MaxFileSize = 256 * 1024 * 1024;
// An edited parse stays cached while its added text is small next to the original.
constexpr std::size_t CacheSlack = 64 * 1024;
constexpr std::size_t MaxCachedFiles = 8;

std::size_t contentHash(BytesView bytes) {
    return std::hash<BytesView>{}(bytes);
}

IniContent contentOf(BytesView bytes) {
    return {contentHash(bytes), bytes.size()};
}

// The first byte at which two texts differ: what a write in place need not touch.
std::size_t firstDifference(BytesView a, BytesView b) {
    const std::size_t common = std::min(a.size(), b.size());
    return std::size_t(std::mismatch(a.begin(), a.begin() + common, b.begin()).first - a.begin());
}

} // namespace

IniStore::IniStore(FileSystem& files, Clock& clock, std::chrono::milliseconds lockWait)
    : m_files(files), m_clock(clock), m_lockWait(lockWait) {}

IniStore::~IniStore() = default;

void IniStore::storeInCache(const Path& path, CacheEntry entry) {
    if (m_cache.size() >= MaxCachedFiles && !m_cache.contains(path.native()))
        m_cache.clear();
    m_cache.insert_or_assign(path.native(), std::move(entry));
}

void IniStore::dropFromCache(const Path& path) {
    m_cache.erase(path.native());
}

// Runs fn on the parse of the file as it is now, from the cache when the file is unchanged.
// The cache is keyed by the path as the caller gives it; the stamp says whether the file
// behind that path is still the one that was parsed, so an unchanged file costs one stat.
// Inside a read scope a file found unchanged is not looked at again: the scope's reads all
// see the file as its first read found it.
template <typename Fn> auto IniStore::withDocument(const Path& path, Fn fn) {
    if (path.empty())
        return fn(m_empty);
    const auto cached = m_cache.find(path.native());
    if (cached != m_cache.end() && m_readScopeDepth > 0 &&
        cached->second.checkedInScope == m_readScope)
        return fn(cached->second.doc);
    const std::optional<FileStamp> stamp = m_files.stamp(path);
    if (!stamp)
        return fn(m_empty);
    if (cached != m_cache.end() && cached->second.stamp == *stamp) {
        if (m_readScopeDepth > 0)
            cached->second.checkedInScope = m_readScope;
        return fn(cached->second.doc);
    }
    FileRead file = m_files.read(path, MaxFileSize);
    if (file.status != FileRead::Status::Ok)
        return fn(m_empty);
    const std::size_t size = file.bytes.size();
    CacheEntry entry{IniDocument(std::move(file.bytes)), file.stamp, std::nullopt, size,
                     m_readScopeDepth > 0 ? m_readScope : 0};
    // Cache the parse only when it matches the stamp, that is when nobody wrote the file in
    // place while it was read.
    if (!file.settled)
        return fn(entry.doc);
    auto result = fn(entry.doc);
    storeInCache(path, std::move(entry));
    return result;
}

std::optional<Bytes> IniStore::readValue(const Path& path, BytesView section, BytesView key) {
    return withDocument(path, [&](const IniDocument& doc) { return doc.value(section, key); });
}

std::vector<Bytes> IniStore::sectionNames(const Path& path) {
    return withDocument(path, [](const IniDocument& doc) { return doc.sectionNames(); });
}

std::vector<IniDocument::Entry> IniStore::sectionEntries(const Path& path, BytesView section) {
    return withDocument(path, [&](const IniDocument& doc) { return doc.sectionEntries(section); });
}

void IniStore::readBytes(const Path& path, const std::function<void(BytesView)>& look) {
    withDocument(path, [&](const IniDocument& doc) {
        // A cached parse that holds edits stands for more than the bytes it began from.
        const auto cached = m_cache.find(path.native());
        if (cached != m_cache.end() && &cached->second.doc == &doc && cached->second.hash)
            look(doc.toBytes());
        else
            look(doc.originalBytes());
        return true; // withDocument hands a result back
    });
}

IniFileState IniStore::fileState(const Path& path) {
    if (path.empty())
        return IniFileState::Missing;
    switch (m_files.read(path, MaxFileSize, false).status) {
    case FileRead::Status::Ok:
        return IniFileState::Readable;
    case FileRead::Status::Missing:
        return IniFileState::Missing;
    case FileRead::Status::Failed:
        break;
    }
    return IniFileState::Unreadable;
}

IniContent IniStore::content(const Path& path) {
    return withDocument(path, [&](const IniDocument& doc) {
        // A parse that holds this store's own edits knows what it stands for; any other is of
        // the bytes read, which cost less to hash than to put together again.
        const auto cached = m_cache.find(path.native());
        if (cached != m_cache.end() && &cached->second.doc == &doc && cached->second.hash)
            return IniContent{*cached->second.hash, cached->second.size};
        return contentOf(doc.originalBytes());
    });
}

bool IniStore::mayWrite(const Path& path) {
    if (path.empty())
        return false;
    std::error_code error;
    const std::optional<Path> target = m_files.resolve(path, error);
    return target && m_files.mayWrite(*target);
}

template <typename Edit> bool IniStore::writeWith(const Path& path, Edit edit) {
    IniBatch batch(*this, path);
    const bool edited = edit(batch);
    const bool ok = batch.commit() && edited;
    m_lastError = ok ? std::error_code() : batch.error();
    return ok;
}

bool IniStore::holdsAlready(const Path& path, BytesView section, BytesView key, BytesView value) {
    // Only a parse known to be the file's (its stamp unchanged since) can tell, and only a file
    // that the write would be allowed to change: a refused write must fail as it always has.
    if (path.empty() || m_locked.count(path.native()) != 0)
        return false;
    const auto cached = m_cache.find(path.native());
    if (cached == m_cache.end())
        return false;
    const std::optional<FileStamp> stamp = m_files.stamp(path);
    return stamp && cached->second.stamp == *stamp &&
           cached->second.doc.holds(section, key, value) && mayWrite(path);
}

bool IniStore::writeValue(const Path& path, BytesView section, BytesView key, BytesView value) {
    // A value that the file holds already needs no lock and no write: a window that closes
    // where it was opened costs nothing.
    if (holdsAlready(path, section, key, value)) {
        m_lastError = std::error_code();
        return true;
    }
    return writeWith(path, [&](IniBatch& batch) { return batch.setValue(section, key, value); });
}

bool IniStore::removeKey(const Path& path, BytesView section, BytesView key) {
    return writeWith(path, [&](IniBatch& batch) { return batch.removeKey(section, key); });
}

bool IniStore::removeSection(const Path& path, BytesView section) {
    return writeWith(path, [&](IniBatch& batch) { return batch.removeSection(section); });
}

void IniStore::clearCache() {
    m_cache.clear();
}

IniReadScope::IniReadScope(IniStore& store) : m_store(store) {
    if (m_store.m_readScopeDepth++ == 0)
        ++m_store.m_readScope;
}

IniReadScope::~IniReadScope() {
    --m_store.m_readScopeDepth;
}

IniBatch::IniBatch(IniStore& store, const Path& path) : m_store(store), m_path(path) {}

IniBatch::~IniBatch() {
    commit();
}

IniBatch::Load IniBatch::load(bool create) {
    if (m_doc)
        return Load::Ready;
    if (m_loadFailed)
        return Load::Failed;
    auto fail = [this](std::error_code error) {
        m_loadFailed = true;
        m_error = error;
        release();
        return Load::Failed;
    };

    if (m_path.empty())
        return fail(std::make_error_code(std::errc::invalid_argument)); // no file to write
    std::error_code error;
    const std::optional<Path> target = m_store.m_files.resolve(m_path, error);
    if (!target)
        return fail(error); // a link that a write must not follow
    m_target = *target;
    // A second lock of our own would only wait for itself to time out.
    if (m_store.m_locked.contains(m_target.native()))
        return fail(std::make_error_code(std::errc::resource_deadlock_would_occur));

    Clock& clock = m_store.m_clock;
    FileSystem::Lock lock = m_store.m_files.lock(m_target, create, MaxFileSize, clock,
                                                 clock.now() + m_store.m_lockWait);
    switch (lock.status) {
    case FileSystem::Lock::Status::Locked:
        break;
    case FileSystem::Lock::Status::NothingThere:
        return Load::NothingThere;
    case FileSystem::Lock::Status::Failed:
        return fail(lock.error);
    }
    m_lock = std::move(lock.file);
    m_store.m_locked.insert(m_target.native());
    m_registered = true;

    // The fresh read under the lock: the cached parse serves only when it is of these bytes.
    FileRead& file = m_lock->content();
    if (file.status == FileRead::Status::Failed)
        return fail(file.error);
    m_exists = file.status == FileRead::Status::Ok;
    m_readStamp = file.stamp;
    m_readHash.reset();
    Bytes bytes = std::move(file.bytes);
    // The parse holds the bytes read as its original, unless it is a cached one with edits.
    m_originalIsFile = true;
    auto cached = m_store.m_cache.find(m_path.native());
    if (cached != m_store.m_cache.end() && cached->second.size == bytes.size()) {
        // An unedited parse is compared with the bytes themselves, which costs less than
        // hashing them.
        const IniStore::CacheEntry& entry = cached->second;
        if (entry.hash)
            m_readHash = contentHash(bytes);
        if (entry.hash ? *entry.hash == *m_readHash : entry.doc.originalBytes() == bytes) {
            if (entry.hash) {
                m_foundContent = IniContent{*m_readHash, bytes.size()};
                m_originalIsFile = false;
            }
            m_doc.emplace(std::move(cached->second.doc));
            m_store.m_cache.erase(cached);
        }
    }
    // A file written in place is rewritten from its first changed byte, found against these.
    if (!m_doc) {
        if (m_lock->inPlace())
            m_readBytes = bytes;
        m_doc.emplace(std::move(bytes));
    } else if (m_lock->inPlace()) {
        m_readBytes = std::move(bytes);
    }
    return Load::Ready;
}

void IniBatch::release() {
    m_lock.reset(); // drops the lock
    if (m_registered) {
        m_store.m_locked.erase(m_target.native());
        m_registered = false;
    }
    m_readBytes.clear();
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

std::optional<Bytes> IniBatch::value(BytesView section, BytesView key) {
    return m_doc ? m_doc->value(section, key) : m_store.readValue(m_path, section, key);
}

std::vector<Bytes> IniBatch::sectionNames() {
    return m_doc ? m_doc->sectionNames() : m_store.sectionNames(m_path);
}

std::vector<IniDocument::Entry> IniBatch::sectionEntries(BytesView section) {
    return m_doc ? m_doc->sectionEntries(section) : m_store.sectionEntries(m_path, section);
}

std::optional<IniContent> IniBatch::contentAsFound() {
    if (!m_foundContent && load(true) == Load::Ready && m_originalIsFile)
        m_foundContent = contentOf(m_doc->originalBytes());
    return m_foundContent;
}

bool IniBatch::setValue(BytesView section, BytesView key, BytesView value) {
    // Refuse before touching the file, so that a refused write costs no lock and no read.
    if (!IniDocument::isValidSection(section) || !IniDocument::isValidKey(key) ||
        !IniDocument::isValidValue(value))
        return apply(IniDocument::Edit::Refused);
    if (load(true) != Load::Ready)
        return apply(IniDocument::Edit::Refused);
    return apply(m_doc->setValue(section, key, value));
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

bool IniBatch::removeKey(BytesView section, BytesView key) {
    return removeWith(IniDocument::isValidSection(section) && IniDocument::isValidKey(key),
                      [&](IniDocument& doc) { return doc.removeKey(section, key); });
}

bool IniBatch::removeSection(BytesView section) {
    return removeWith(IniDocument::isValidSection(section),
                      [&](IniDocument& doc) { return doc.removeSection(section); });
}

bool IniBatch::commit() {
    bool ok = !m_failed;
    m_leftContent.reset();
    if (m_doc) {
        if (m_failed) {
            // All or nothing: one refused edit drops the whole batch, and the parse that holds
            // its other edits must not serve later reads.
            m_store.dropFromCache(m_path);
        } else if (m_changed) {
            const Bytes bytes = m_doc->toBytes();
            const std::error_code written =
                m_lock->inPlace() ? m_lock->writeInPlace(bytes, firstDifference(m_readBytes, bytes))
                                  : m_lock->replace(bytes);
            const std::optional<FileStamp> stamp =
                written ? std::nullopt : m_store.m_files.stamp(m_target);
            if (stamp) {
                m_leftContent = contentOf(bytes);
                if (m_doc->addedSize() <= std::max(m_doc->originalSize(), CacheSlack))
                    m_store.storeInCache(
                        m_path, {std::move(*m_doc), *stamp, m_leftContent->hash, bytes.size()});
                else
                    m_store.dropFromCache(m_path); // cheaper to parse afresh than to hold it twice
            } else {
                ok = false;
                m_error = written ? written : std::make_error_code(std::errc::io_error);
                m_store.dropFromCache(m_path);
            }
        } else {
            m_leftContent = m_foundContent;
            if (m_exists)
                m_store.storeInCache(m_path, {std::move(*m_doc), m_readStamp, m_readHash,
                                              std::size_t(m_readStamp.size)});
        }
        m_doc.reset();
    }
    release();
    m_foundContent.reset();
    m_originalIsFile = false;
    m_changed = m_failed = m_loadFailed = false;
    if (ok)
        m_error.clear();
    return ok;
}

} // namespace core
