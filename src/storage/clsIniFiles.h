#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <variant>

namespace platform {
class IniBatch;
}

// Section, Key, Data and Default may be texts, 16- or 32-bit integers or single-precision
// numbers; each is turned into text before use.
using IniValue = std::variant<QString, qint16, qint32, float>;

// Decimal text of an INI argument: integers without leading zeros or blanks, whole floats
// without a decimal point, texts unchanged.
QString IniValueText(const IniValue& value);

// Access to one INI file, bound by IniFileName. Reads never fail (they fall back to the
// caller's default); writes report through LastWriteOk whether they reached the disk.
// Texts cross into the file in its code page: trelvy.ini's (platform::ansiCodeset) unless
// CodePage names another, as WWWC's file does. A text that the code page cannot hold is never
// written: the write is refused, as one with a line break is.
//
// Buffer limits, as the program has always had them: ReadData returns at most 1023 bytes of
// a value, cut at a character boundary. EnumSection and EnumKey return the entries that fit
// whole, each with its NUL, into a list of 32767 bytes; an entry that would not fit, and every
// one after it, is left out rather than cut (a cut name would name something else).
class clsIniFiles {
public:
    // The longest value that ReadData returns whole, in bytes of the file's code page.
    static constexpr qsizetype MaxValueBytes = 1023;

    void IniFileName(const QString& strNewValue);
    const QString& FileName() const { return m_fileName; }
    // The iconv name of the file's code page; empty for trelvy.ini's.
    void CodePage(const QByteArray& codeset) { m_codeset = codeset; }
    QByteArray CodePage() const;

    qint32 EnumSection(QStringList& names);
    qint32 EnumKey(const IniValue& Section, QStringList& entries);
    QString ReadData(const IniValue& Section, const IniValue& Key, const IniValue& Default);
    void WriteData(const QString& Section, const IniValue& Key, const IniValue& Data);
    void RemoveKey(const IniValue& Section, const IniValue& Key);
    void RemoveSection(const IniValue& Section);

    // Groups the following writes to this file into one read and one atomic write.
    // Reads inside a batch see its pending writes. EndBatch returns whether it reached the disk.
    // A batch is all or nothing: one refused or failed write fails it, and the file stays as
    // it was.
    // Batches nest: only the outermost EndBatch writes (the inner ones return true). The
    // file stays locked against other programs' writes until then.
    void BeginBatch();
    bool EndBatch();

    // Whether the last write, removal or batch reached the disk (a write inside an open batch
    // counts as pending and reports true until EndBatch, unless it was refused outright: a
    // name or value with a line break or NUL, or a character the code page cannot hold, "]" in
    // a section, "=" in a key, or a key that starts with ";" or "[").
    bool LastWriteOk() const { return m_lastWriteOk; }

private:
    qint32 SplitNullList(QString& list, QStringList& entries);
    std::optional<QByteArray> encoded(const IniValue& value) const;
    QString decode(const QByteArray& bytes) const;
    // False, failing an open batch, when one of the texts could not be encoded.
    bool encodable(std::initializer_list<const std::optional<QByteArray>*> texts);

    QString m_fileName;
    QByteArray m_codeset;
    bool m_lastWriteOk = true;
    int m_batchDepth = 0;
    // Shared so that the object stays copyable; the batch commits when its last owner goes.
    std::shared_ptr<platform::IniBatch> m_batch;
};
