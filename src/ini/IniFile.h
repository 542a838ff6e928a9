#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace core {
class IniBatch;
class IniReadScope;
class IniStore;
} // namespace core

namespace platform {

// The Qt face of the core's INI engine (core/IniStore.h, where its rules are described), for
// the callers that still speak QString and QByteArray. Every call goes to one store of the
// process, over the system's files and the steady clock.

// One entry line of a section: its key, and its value when the line has "=".
struct IniEntry {
    QByteArray key;
    std::optional<QByteArray> value;
};

// A missing or unreadable file reads as an empty one; iniFileState tells the two apart.
std::optional<QByteArray> iniReadValue(const QString& path, QByteArrayView section,
                                       QByteArrayView key);
QList<QByteArray> iniSectionNames(const QString& path);
QList<IniEntry> iniSectionEntries(const QString& path, QByteArrayView section);

// Whether a file is there to be read: Missing when nothing is at the path, Unreadable when
// something is there that cannot be read as a file (no permission, no regular file, too large).
enum class IniFileState { Readable, Missing, Unreadable };
IniFileState iniFileState(const QString& path);

// Whether an existing file is one that a write could change.
bool iniMayWrite(const QString& path);

// Each returns whether the file on disk holds the change afterwards: false when a name or
// value was refused (the file is then untouched) or the file could not be written.
bool iniWriteValue(const QString& path, QByteArrayView section, QByteArrayView key,
                   QByteArrayView value);
bool iniRemoveKey(const QString& path, QByteArrayView section, QByteArrayView key);
bool iniRemoveSection(const QString& path, QByteArrayView section);

// The process's store, for the code that already speaks the core's types.
core::IniStore& iniStore();

// Forgets every cached parse (benchmarks and tests that want a cold start).
void iniClearCache();


// See core::IniReadScope, over the process's store.
class IniReadScope {
public:
    IniReadScope();
    ~IniReadScope();
    IniReadScope(const IniReadScope&) = delete;
    IniReadScope& operator=(const IniReadScope&) = delete;

private:
    std::unique_ptr<core::IniReadScope> m_scope;
};

// See core::IniBatch, over the process's store.
class IniBatch {
public:
    explicit IniBatch(const QString& path);
    ~IniBatch();
    IniBatch(const IniBatch&) = delete;
    IniBatch& operator=(const IniBatch&) = delete;

    std::optional<QByteArray> value(QByteArrayView section, QByteArrayView key);
    QList<QByteArray> sectionNames();
    QList<IniEntry> sectionEntries(QByteArrayView section);

    bool setValue(QByteArrayView section, QByteArrayView key, QByteArrayView value);
    bool removeKey(QByteArrayView section, QByteArrayView key);
    bool removeSection(QByteArrayView section);

    bool commit();

private:
    std::unique_ptr<core::IniBatch> m_batch;
};

} // namespace platform
