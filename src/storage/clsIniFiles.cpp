#include "storage/clsIniFiles.h"

#include "ini/AnsiCodePage.h"
#include "ini/IniFile.h"

#include <charconv>
#include <cmath>

namespace {

// The buffers that the profile functions are handed: one value, and one NUL-separated list.
constexpr qsizetype ListBufferSize = 32767;

// The list as the platform would leave it in the caller's buffer: entries ended by NUL, the
// list ended by an empty entry, and only entries that fit whole.
QByteArray nullList(const QList<QByteArray>& entries) {
    QByteArray list;
    for (const QByteArray& entry : entries) {
        if (list.size() + entry.size() + 1 > ListBufferSize - 1)
            break;
        list.append(entry).append('\0');
    }
    list.append('\0');
    return list;
}

} // namespace

QString IniValueText(const IniValue& value) {
    struct Visitor {
        QString operator()(const QString& text) const { return text; }
        QString operator()(qint16 number) const { return QString::number(number); }
        QString operator()(qint32 number) const { return QString::number(number); }
        QString operator()(float number) const {
            // Whole numbers without a decimal point (or "-0"); others in the shortest text
            // that reads back as the same float.
            if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e18f)
                return QString::number(qint64(number));
            char buffer[64];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
            return QString::fromLatin1(buffer, result.ptr - buffer);
        }
    };
    return std::visit(Visitor{}, value);
}

QByteArray clsIniFiles::CodePage() const {
    return m_codeset.isEmpty() ? platform::ansiCodeset() : m_codeset;
}

std::optional<QByteArray> clsIniFiles::encoded(const IniValue& value) const {
    return platform::encodeAnsi(IniValueText(value), CodePage());
}

QString clsIniFiles::decode(const QByteArray& bytes) const {
    return platform::decodeAnsi(bytes, CodePage());
}

bool clsIniFiles::encodable(std::initializer_list<const std::optional<QByteArray>*> texts) {
    for (const std::optional<QByteArray>* text : texts) {
        if (*text)
            continue;
        m_lastWriteOk = false;
        // A refused edit fails the whole batch, so that none of its writes reaches the file;
        // a key with a line break is one that the batch always refuses.
        if (m_batch)
            m_batch->setValue(QByteArrayView(), "\n", QByteArrayView());
        return false;
    }
    return true;
}

void clsIniFiles::IniFileName(const QString& strNewValue) {
    if (m_batch) {
        // Pending writes belong to the file they were made for.
        m_lastWriteOk = m_batch->commit();
        m_batch = std::make_shared<platform::IniBatch>(strNewValue);
    }
    m_fileName = strNewValue;
}

qint32 clsIniFiles::EnumSection(QStringList& names) {
    const QList<QByteArray> sections =
        m_batch ? m_batch->sectionNames() : platform::iniSectionNames(m_fileName);
    QString list = decode(nullList(sections));
    return SplitNullList(list, names);
}

qint32 clsIniFiles::EnumKey(const IniValue& Section, QStringList& entries) {
    // A name that the code page cannot hold names no section of the file.
    const std::optional<QByteArray> section = encoded(Section);
    const QList<platform::IniEntry> found = !section ? QList<platform::IniEntry>()
                                            : m_batch
                                                ? m_batch->sectionEntries(*section)
                                                : platform::iniSectionEntries(m_fileName, *section);
    QList<QByteArray> lines;
    lines.reserve(found.size());
    for (const auto& entry : found)
        lines.append(entry.value ? entry.key + '=' + *entry.value : entry.key);
    QString list = decode(nullList(lines));
    return SplitNullList(list, entries);
}

QString clsIniFiles::ReadData(const IniValue& Section, const IniValue& Key,
                              const IniValue& Default) {
    const std::optional<QByteArray> section = encoded(Section);
    const std::optional<QByteArray> key = encoded(Key);
    std::optional<QByteArray> stored;
    if (section && key)
        stored = m_batch ? m_batch->value(*section, *key)
                         : platform::iniReadValue(m_fileName, *section, *key);
    if (stored) {
        // The value arrives NUL-terminated in a buffer of 1024 bytes.
        QByteArray& bytes = *stored;
        const qsizetype nul = bytes.indexOf('\0');
        if (nul >= 0)
            bytes.truncate(nul);
        bytes = platform::truncateAnsi(bytes, MaxValueBytes, CodePage());
        if (!bytes.isEmpty())
            return decode(bytes);
    }
    // A missing file, section or key, or an empty value: the caller's default.
    return IniValueText(Default);
}

void clsIniFiles::WriteData(const QString& Section, const IniValue& Key, const IniValue& Data) {
    const std::optional<QByteArray> section = encoded(Section);
    const std::optional<QByteArray> key = encoded(Key);
    // An empty Data is written as an empty value; WriteData never removes a key.
    const std::optional<QByteArray> data = encoded(Data);
    if (!encodable({&section, &key, &data}))
        return;
    m_lastWriteOk = m_batch ? m_batch->setValue(*section, *key, *data)
                            : platform::iniWriteValue(m_fileName, *section, *key, *data);
}

void clsIniFiles::RemoveKey(const IniValue& Section, const IniValue& Key) {
    const std::optional<QByteArray> section = encoded(Section);
    const std::optional<QByteArray> key = encoded(Key);
    // A name that the code page cannot hold is in no file of that code page.
    if (!section || !key) {
        m_lastWriteOk = true;
        return;
    }
    m_lastWriteOk = m_batch ? m_batch->removeKey(*section, *key)
                            : platform::iniRemoveKey(m_fileName, *section, *key);
}

void clsIniFiles::RemoveSection(const IniValue& Section) {
    const std::optional<QByteArray> section = encoded(Section);
    if (!section) {
        m_lastWriteOk = true;
        return;
    }
    m_lastWriteOk = m_batch ? m_batch->removeSection(*section)
                            : platform::iniRemoveSection(m_fileName, *section);
}

void clsIniFiles::BeginBatch() {
    if (m_batchDepth++ == 0)
        m_batch = std::make_shared<platform::IniBatch>(m_fileName);
}

bool clsIniFiles::EndBatch() {
    if (m_batchDepth == 0)
        return true;
    if (--m_batchDepth > 0)
        return true;
    const bool ok = m_batch->commit();
    m_batch.reset();
    m_lastWriteOk = ok;
    return ok;
}

qint32 clsIniFiles::SplitNullList(QString& list, QStringList& entries) {
    qint32 count = 0;
    qsizetype consumed = 0;
    for (;;) {
        const qsizetype nul = list.indexOf(QChar(u'\0'), consumed);
        if (nul < 0 || nul == consumed)
            break;
        entries.resize(count + 1);
        entries[count] = list.mid(consumed, nul - consumed);
        consumed = nul + 1;
        ++count;
    }
    // The caller's text keeps what was not read.
    list.remove(0, consumed);
    return count;
}
