#pragma once

#include <QString>
#include <QStringList>
#include <variant>

// Section, Key, Data and Default may be texts, 16- or 32-bit integers or single-precision
// numbers; each is turned into text before use.
using IniValue = std::variant<QString, qint16, qint32, float>;

// Decimal text of an INI argument: integers without leading zeros or blanks, whole floats
// without a decimal point, texts unchanged.
QString IniValueText(const IniValue& value);

// Access to one INI file, bound by IniFileName. Reads never fail (they fall back to the
// caller's default); writes report through LastWriteOk whether they reached the disk.
class clsIniFiles {
public:
    void IniFileName(const QString& strNewValue);
    const QString& FileName() const { return m_fileName; }

    qint32 EnumSection(QStringList& names);
    qint32 EnumKey(const IniValue& Section, QStringList& entries);
    QString ReadData(const IniValue& Section, const IniValue& Key, const IniValue& Default);
    void WriteData(const QString& Section, const IniValue& Key, const IniValue& Data);
    void RemoveKey(const IniValue& Section, const IniValue& Key);
    void RemoveSection(const IniValue& Section);

    // Groups the following writes to this file into one read and one atomic write.
    // Reads inside a batch see its pending writes. EndBatch returns whether it reached the disk.
    void BeginBatch();
    bool EndBatch();

    // Whether the last write, removal or batch reached the disk (a write inside an open batch
    // counts as pending and reports true until EndBatch).
    bool LastWriteOk() const { return m_lastWriteOk; }

private:
    qint32 SplitNullList(QString& list, QStringList& entries);

    QString m_fileName;
    bool m_lastWriteOk = true;
    bool m_inBatch = false;
};
