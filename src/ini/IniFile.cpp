#include "ini/IniFile.h"

#include "core/Clock.h"
#include "core/IniStore.h"
#include "platform/posix/PosixFileSystem.h"

#include <QFile>

#include <chrono>

namespace platform {

namespace {

// The process's one store, with what it reads: kept here, outside the core, until every caller
// is handed a store of its own. It waits the store's own 8 seconds for a lock.
struct Engine {
    posix::PosixFileSystem files;
    core::SteadyClock clock;
    core::IniStore store{files, clock};
};

core::IniStore& store() {
    static Engine engine;
    return engine.store;
}

core::Path toPath(const QString& path) {
    return core::Path(QFile::encodeName(path).toStdString());
}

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

QList<IniEntry> toQt(const std::vector<core::IniDocument::Entry>& entries) {
    QList<IniEntry> out;
    out.reserve(qsizetype(entries.size()));
    for (const core::IniDocument::Entry& entry : entries)
        out.append(IniEntry{toQt(entry.key), toQt(entry.value)});
    return out;
}

} // namespace

std::optional<QByteArray> iniReadValue(const QString& path, QByteArrayView section,
                                       QByteArrayView key) {
    return toQt(store().readValue(toPath(path), view(section), view(key)));
}

QList<QByteArray> iniSectionNames(const QString& path) {
    return toQt(store().sectionNames(toPath(path)));
}

QList<IniEntry> iniSectionEntries(const QString& path, QByteArrayView section) {
    return toQt(store().sectionEntries(toPath(path), view(section)));
}

IniFileState iniFileState(const QString& path) {
    switch (store().fileState(toPath(path))) {
    case core::IniFileState::Readable:
        return IniFileState::Readable;
    case core::IniFileState::Missing:
        return IniFileState::Missing;
    case core::IniFileState::Unreadable:
        break;
    }
    return IniFileState::Unreadable;
}

bool iniMayWrite(const QString& path) {
    return store().mayWrite(toPath(path));
}

bool iniWriteValue(const QString& path, QByteArrayView section, QByteArrayView key,
                   QByteArrayView value) {
    return store().writeValue(toPath(path), view(section), view(key), view(value));
}

bool iniRemoveKey(const QString& path, QByteArrayView section, QByteArrayView key) {
    return store().removeKey(toPath(path), view(section), view(key));
}

bool iniRemoveSection(const QString& path, QByteArrayView section) {
    return store().removeSection(toPath(path), view(section));
}

core::IniStore& iniStore() {
    return store();
}

void iniClearCache() {
    store().clearCache();
}

IniReadScope::IniReadScope() : m_scope(std::make_unique<core::IniReadScope>(store())) {}

IniReadScope::~IniReadScope() = default;

IniBatch::IniBatch(const QString& path)
    : m_batch(std::make_unique<core::IniBatch>(store(), toPath(path))) {}

IniBatch::~IniBatch() = default;

std::optional<QByteArray> IniBatch::value(QByteArrayView section, QByteArrayView key) {
    return toQt(m_batch->value(view(section), view(key)));
}

QList<QByteArray> IniBatch::sectionNames() {
    return toQt(m_batch->sectionNames());
}

QList<IniEntry> IniBatch::sectionEntries(QByteArrayView section) {
    return toQt(m_batch->sectionEntries(view(section)));
}

bool IniBatch::setValue(QByteArrayView section, QByteArrayView key, QByteArrayView value) {
    return m_batch->setValue(view(section), view(key), view(value));
}

bool IniBatch::removeKey(QByteArrayView section, QByteArrayView key) {
    return m_batch->removeKey(view(section), view(key));
}

bool IniBatch::removeSection(QByteArrayView section) {
    return m_batch->removeSection(view(section));
}

bool IniBatch::commit() {
    return m_batch->commit();
}

} // namespace platform
