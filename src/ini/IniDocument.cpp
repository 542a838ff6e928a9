#include "ini/IniDocument.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr char Bom[] = "\xEF\xBB\xBF";
constexpr qsizetype MaxBufferSize = 0x7FFFFFFF; // offsets keep one bit to tell buffers apart

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

QByteArrayView trimmed(QByteArrayView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

bool equalNames(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (foldAscii(a[i]) != foldAscii(b[i]))
            return false;
    }
    return true;
}

QByteArrayView unquoted(QByteArrayView value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

// Where a header's name ends: the last "]" of the line, so that "[A] ; was [B]" names
// "A] ; was [B", as the profile functions read it. None for a line that is no header.
qsizetype headerClose(QByteArrayView trimmedText) {
    if (trimmedText.isEmpty() || trimmedText.front() != '[')
        return -1;
    return trimmedText.lastIndexOf(']');
}

// The section name of a header line: after "[" up to the last "]".
QByteArrayView headerName(QByteArrayView text) {
    text = trimmed(text);
    const qsizetype close = headerClose(text);
    return close > 0 ? trimmed(text.sliced(1, close - 1)) : QByteArrayView();
}

// The end of the line that starts at start: past its LF, CR LF or lone CR (the profile
// functions end a line at a CR too), or the end of the data.
qsizetype lineEnd(const char* data, qsizetype start, qsizetype size, qsizetype& nextLf,
                  qsizetype& nextCr) {
    auto next = [&](qsizetype& cached, char c) {
        if (cached < start) {
            const void* hit = std::memchr(data + start, c, size_t(size - start));
            cached = hit ? static_cast<const char*>(hit) - data : size;
        }
        return cached;
    };
    const qsizetype lf = next(nextLf, '\n');
    const qsizetype cr = next(nextCr, '\r');
    if (lf < cr)
        return lf + 1;
    if (cr < size)
        return (cr + 1 < size && data[cr + 1] == '\n') ? cr + 2 : cr + 1;
    return size;
}

// Whether text holds a line break, a NUL or the one extra character.
bool holdsBreakOr(QByteArrayView text, char extra) {
    for (char c : text) {
        if (c == '\n' || c == '\r' || c == '\0' || c == extra)
            return true;
    }
    return false;
}

#ifdef Q_OS_WIN
constexpr char DefaultEol[] = "\r\n";
#else
constexpr char DefaultEol[] = "\n";
#endif

} // namespace

IniDocument::IniDocument() : m_eol(DefaultEol) {}

IniDocument::IniDocument(const QByteArray& bytes) : m_eol(DefaultEol) {
    if (bytes.size() > MaxBufferSize)
        return;
    m_original = bytes;
    const char* data = m_original.constData();
    const qsizetype size = m_original.size();

    if (const char* lf = static_cast<const char*>(std::memchr(data, '\n', size_t(size))))
        m_eol = (lf > data && lf[-1] == '\r') ? QByteArray("\r\n") : QByteArray("\n");
    else if (std::memchr(data, '\r', size_t(size)))
        m_eol = "\r";

    m_lines.reserve(size_t(std::count(data, data + size, '\n')) + 1);

    quint32 current = None;
    qsizetype start = 0;
    qsizetype nextLf = -1;
    qsizetype nextCr = -1;
    while (start < size) {
        const qsizetype end = lineEnd(data, start, size, nextLf, nextCr);
        const char last = data[end - 1];
        const quint32 index = quint32(m_lines.size());
        Line line{quint32(start), quint32(end - start),
                  index + 1,      current,
                  Blank,          quint8(last == '\n' || last == '\r' ? HasEnding : 0)};
        const QByteArrayView text = trimmed(lineText(line));
        if (text.isEmpty()) {
            line.kind = Blank;
        } else if (text.front() == ';') {
            line.kind = Comment;
        } else if (headerClose(text) > 0) {
            line.kind = Header;
            current = quint32(m_sections.size());
            line.section = current;
            Section section{index, index};
            const QByteArrayView name = headerName(text);
            const quint32 hash = hashName(name, 0);
            if (findSection(name, hash) == None) {
                section.indexed = true;
                insertSlot(m_sectionTable, m_sectionCount, {current, hash});
            } else {
                m_duplicateSections = true;
            }
            m_sections.push_back(section);
        } else {
            line.kind = Entry_;
            if (current != None)
                m_sections[current].lastEntry = index;
        }
        m_lines.push_back(line);
        start = end;
    }
    if (!m_lines.empty()) {
        m_head = 0;
        m_tail = quint32(m_lines.size() - 1);
        m_lines.back().next = None;
    }
}

QByteArrayView IniDocument::lineText(const Line& line) const {
    const bool added = line.off & AddedBit;
    const QByteArray& buffer = added ? m_added : m_original;
    QByteArrayView text(buffer.constData() + (line.off & ~AddedBit), line.len);
    if (line.flags & HasEnding) {
        const char last = text.back();
        text.chop(1);
        if (last == '\n' && text.endsWith('\r'))
            text.chop(1);
    }
    // A byte-order mark belongs to the file, not to its first line.
    if (!added && line.off == 0 && text.startsWith(QByteArrayView(Bom, 3)))
        text = text.sliced(3);
    return text;
}

QByteArrayView IniDocument::lineKey(const Line& line) const {
    const QByteArrayView text = lineText(line);
    const qsizetype eq = text.indexOf('=');
    return trimmed(eq >= 0 ? text.first(eq) : text);
}

QByteArrayView IniDocument::lineValue(const Line& line) const {
    const QByteArrayView text = lineText(line);
    const qsizetype eq = text.indexOf('=');
    return eq >= 0 ? trimmed(text.sliced(eq + 1)) : QByteArrayView();
}

QByteArrayView IniDocument::sectionName(quint32 section) const {
    return headerName(lineText(m_lines[m_sections[section].header]));
}

quint32 IniDocument::hashName(QByteArrayView name, quint32 seed) {
    // FNV-1a over the case-folded bytes, seeded with the section for keys.
    quint32 h = 2166136261u ^ (seed * 0x9E3779B1u);
    for (char c : name) {
        h ^= quint8(foldAscii(c));
        h *= 16777619u;
    }
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

quint32 IniDocument::findSection(QByteArrayView name, quint32 hash) const {
    if (m_sectionTable.empty())
        return None;
    const size_t mask = m_sectionTable.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_sectionTable[i];
        if (slot.id == None)
            return None;
        if (slot.hash == hash && equalNames(sectionName(slot.id), name))
            return slot.id;
    }
}

void IniDocument::indexKeys(quint32 s) const {
    Section& section = m_sections[s];
    section.keysIndexed = true;
    for (quint32 i = m_lines[section.header].next; i != None && m_lines[i].section == s;
         i = m_lines[i].next) {
        Line& line = m_lines[i];
        if (line.kind != Entry_ || (line.flags & Deleted))
            continue;
        const QByteArrayView key = lineKey(line);
        const quint32 hash = hashName(key, s + 1);
        if (findKey(s, key, hash) == None) {
            line.flags |= Indexed;
            insertSlot(m_keyTable, m_keyCount, {i, hash});
        } else {
            section.duplicateKeys = true;
        }
    }
}

quint32 IniDocument::findKey(quint32 section, QByteArrayView key, quint32 hash) const {
    if (!m_sections[section].keysIndexed)
        indexKeys(section);
    if (m_keyTable.empty())
        return None;
    const size_t mask = m_keyTable.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_keyTable[i];
        if (slot.id == None)
            return None;
        if (slot.hash == hash) {
            const Line& line = m_lines[slot.id];
            if (line.section == section && equalNames(lineKey(line), key))
                return slot.id;
        }
    }
}

void IniDocument::growTable(std::vector<Slot>& table, quint32 count) {
    // Linear probing stays short below 70% load.
    if (!table.empty() && (size_t(count) + 1) * 10 <= table.size() * 7)
        return;
    std::vector<Slot> bigger(table.empty() ? 16 : table.size() * 2);
    const size_t mask = bigger.size() - 1;
    for (const Slot& slot : table) {
        if (slot.id == None)
            continue;
        size_t i = slot.hash & mask;
        while (bigger[i].id != None)
            i = (i + 1) & mask;
        bigger[i] = slot;
    }
    table.swap(bigger);
}

void IniDocument::insertSlot(std::vector<Slot>& table, quint32& count, Slot slot) const {
    growTable(table, count);
    const size_t mask = table.size() - 1;
    size_t i = slot.hash & mask;
    while (table[i].id != None)
        i = (i + 1) & mask;
    table[i] = slot;
    ++count;
}

void IniDocument::eraseSlot(std::vector<Slot>& table, quint32& count, quint32 id,
                            quint32 hash) const {
    if (table.empty())
        return;
    const size_t mask = table.size() - 1;
    size_t i = hash & mask;
    while (table[i].id != id) {
        if (table[i].id == None)
            return;
        i = (i + 1) & mask;
    }
    // Backward-shift deletion keeps every probe chain unbroken without tombstones.
    for (size_t j = (i + 1) & mask; table[j].id != None; j = (j + 1) & mask) {
        const size_t home = table[j].hash & mask;
        const bool staysPut = (i <= j) ? (i < home && home <= j) : (i < home || home <= j);
        if (staysPut)
            continue;
        table[i] = table[j];
        i = j;
    }
    table[i] = Slot{};
    --count;
}

void IniDocument::reserveAdded(qsizetype more) {
    // Grow geometrically: reserve() alone would reallocate to the exact size on every edit.
    const qsizetype needed = m_added.size() + more;
    if (needed > m_added.capacity())
        m_added.reserve(std::max(needed, m_added.capacity() * 2));
}

QByteArrayView IniDocument::lineBytes(const Line& line) const {
    const QByteArray& buffer = line.off & AddedBit ? m_added : m_original;
    return QByteArrayView(buffer.constData() + (line.off & ~AddedBit), line.len);
}

quint32 IniDocument::appendLine(std::initializer_list<QByteArrayView> pieces, quint32 after,
                                quint8 kind, quint32 section) {
    qsizetype size = 0;
    for (QByteArrayView piece : pieces)
        size += piece.size();
    reserveAdded(size);
    const quint32 index = quint32(m_lines.size());
    Line line{quint32(m_added.size()) | AddedBit, quint32(size), None, section, kind, HasEnding};
    for (QByteArrayView piece : pieces)
        m_added.append(piece);
    if (after == None) {
        line.next = m_head;
        m_head = index;
    } else {
        line.next = m_lines[after].next;
        m_lines[after].next = index;
    }
    if (after == m_tail)
        m_tail = index;
    m_lines.push_back(line);
    return index;
}

void IniDocument::deleteLine(quint32 index) {
    Line& line = m_lines[index];
    if (line.flags & Indexed)
        eraseSlot(m_keyTable, m_keyCount, index, hashName(lineKey(line), line.section + 1));
    line.flags = quint8((line.flags | Deleted) & ~Indexed);
}

std::optional<QByteArray> IniDocument::value(QByteArrayView section, QByteArrayView key) const {
    section = trimmed(section);
    key = trimmed(key);
    const quint32 s = findSection(section, hashName(section, 0));
    if (s == None)
        return std::nullopt;
    const quint32 line = findKey(s, key, hashName(key, s + 1));
    if (line == None)
        return std::nullopt;
    return unquoted(lineValue(m_lines[line])).toByteArray();
}

QList<QByteArray> IniDocument::sectionNames() const {
    QList<QByteArray> names;
    for (quint32 s = 0; s < m_sections.size(); ++s) {
        if (m_sections[s].indexed && !m_sections[s].removed)
            names.append(sectionName(s).toByteArray());
    }
    return names;
}

QList<IniDocument::Entry> IniDocument::sectionEntries(QByteArrayView section) const {
    QList<Entry> entries;
    section = trimmed(section);
    const quint32 s = findSection(section, hashName(section, 0));
    if (s == None)
        return entries;
    for (quint32 i = m_lines[m_sections[s].header].next; i != None && m_lines[i].section == s;
         i = m_lines[i].next) {
        const Line& line = m_lines[i];
        if (line.kind != Entry_ || (line.flags & Deleted))
            continue;
        Entry entry{lineKey(line).toByteArray(), std::nullopt};
        if (lineText(line).contains('='))
            entry.value = unquoted(lineValue(line)).toByteArray();
        entries.append(std::move(entry));
    }
    return entries;
}

bool IniDocument::isValidSection(QByteArrayView section) {
    return !holdsBreakOr(section, ']');
}

bool IniDocument::isValidKey(QByteArrayView key) {
    key = trimmed(key);
    if (holdsBreakOr(key, '='))
        return false;
    return key.isEmpty() || (key.front() != ';' && key.front() != '[');
}

bool IniDocument::isValidValue(QByteArrayView value) {
    return !holdsBreakOr(value, '\n');
}

bool IniDocument::needsQuotes(QByteArrayView value) {
    return !value.isEmpty() &&
           (isBlank(value.front()) || isBlank(value.back()) ||
            (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
             value.back() == value.front()));
}

IniDocument::Edit IniDocument::setValue(QByteArrayView section, QByteArrayView key,
                                        QByteArrayView value) {
    section = trimmed(section);
    key = trimmed(key);
    if (!isValidSection(section) || !isValidKey(key) || !isValidValue(value))
        return Edit::Refused;
    const QByteArrayView quote = needsQuotes(value) ? QByteArrayView("\"") : QByteArrayView();
    // Room for a header, the entry and their line endings.
    if (m_added.size() + section.size() + key.size() + value.size() + 16 > MaxBufferSize)
        return Edit::Refused;

    const quint32 sectionHash = hashName(section, 0);
    quint32 s = findSection(section, sectionHash);
    if (s == None) {
        s = quint32(m_sections.size());
        const quint32 line = appendLine({"[", section, "]", m_eol}, m_tail, Header, s);
        Section created{line, line};
        created.indexed = true;
        created.keysIndexed = true;
        m_sections.push_back(created);
        insertSlot(m_sectionTable, m_sectionCount, {s, sectionHash});
    }

    const quint32 keyHash = hashName(key, s + 1);
    const quint32 existing = findKey(s, key, keyHash);
    if (existing == None) {
        const quint32 line =
            appendLine({key, "=", quote, value, quote, m_eol}, m_sections[s].lastEntry, Entry_, s);
        m_sections[s].lastEntry = line;
        m_lines[line].flags |= Indexed;
        insertSlot(m_keyTable, m_keyCount, {line, keyHash});
        return Edit::Changed;
    }

    // Keep the line's own key, spacing and line ending; only the value changes.
    Line& line = m_lines[existing];
    const QByteArrayView text = lineText(line);
    const QByteArrayView whole = lineBytes(line);
    const qsizetype textStart = text.constData() - whole.constData();
    const qsizetype textEnd = textStart + text.size();
    const qsizetype eq = text.indexOf('=');
    qsizetype keep = textEnd; // bytes of the old line that stay in front of the new value
    if (eq >= 0) {
        keep = textStart + eq + 1;
        while (!value.isEmpty() && keep < textEnd && isBlank(whole[keep]))
            ++keep;
    }
    const QByteArrayView sign = eq >= 0 ? QByteArrayView() : QByteArrayView("=");
    const qsizetype endingSize = whole.size() - textEnd;
    const qsizetype newSize = keep + sign.size() + 2 * quote.size() + value.size() + endingSize;
    if (newSize == whole.size()) {
        qsizetype at = keep;
        bool same = true;
        for (QByteArrayView piece : {sign, quote, value, quote}) {
            same = same && whole.sliced(at, piece.size()) == piece;
            at += piece.size();
        }
        if (same)
            return Edit::Unchanged;
    }

    reserveAdded(newSize);
    const QByteArrayView old = lineBytes(line); // the reserve may have moved the added text
    const quint32 off = quint32(m_added.size());
    m_added.append(old.first(keep)).append(sign).append(quote).append(value).append(quote);
    m_added.append(old.last(endingSize));
    line.off = off | AddedBit;
    line.len = quint32(newSize);
    return Edit::Changed;
}

IniDocument::Edit IniDocument::removeKey(QByteArrayView section, QByteArrayView key) {
    section = trimmed(section);
    key = trimmed(key);
    if (!isValidSection(section) || !isValidKey(key))
        return Edit::Refused;
    const quint32 s = findSection(section, hashName(section, 0));
    if (s == None)
        return Edit::Unchanged;
    const quint32 found = findKey(s, key, hashName(key, s + 1));
    if (found == None)
        return Edit::Unchanged;
    deleteLine(found);
    if (m_sections[s].duplicateKeys) {
        for (quint32 i = m_lines[m_sections[s].header].next; i != None && m_lines[i].section == s;
             i = m_lines[i].next) {
            const Line& line = m_lines[i];
            if (line.kind == Entry_ && !(line.flags & Deleted) && equalNames(lineKey(line), key))
                deleteLine(i);
        }
    }
    return Edit::Changed;
}

IniDocument::Edit IniDocument::removeSection(QByteArrayView section) {
    section = trimmed(section);
    if (!isValidSection(section))
        return Edit::Refused;
    const quint32 sectionHash = hashName(section, 0);
    const quint32 s = findSection(section, sectionHash);
    if (s == None)
        return Edit::Unchanged;
    auto removeLines = [this](quint32 id) {
        for (quint32 i = m_sections[id].header; i != None && m_lines[i].section == id;
             i = m_lines[i].next)
            deleteLine(i);
        m_sections[id].removed = true;
    };
    eraseSlot(m_sectionTable, m_sectionCount, s, sectionHash);
    removeLines(s);
    if (m_duplicateSections) {
        for (quint32 other = 0; other < m_sections.size(); ++other) {
            if (!m_sections[other].removed && equalNames(sectionName(other), section))
                removeLines(other);
        }
    }
    return Edit::Changed;
}

QByteArray IniDocument::toBytes() const {
    QByteArray out;
    out.reserve(m_original.size() + m_added.size() + m_eol.size());
    bool needsEol = false;
    for (quint32 i = m_head; i != None; i = m_lines[i].next) {
        const Line& line = m_lines[i];
        if (line.flags & Deleted)
            continue;
        if (needsEol)
            out.append(m_eol);
        out.append(lineBytes(line));
        needsEol = !(line.flags & HasEnding);
    }
    return out;
}

} // namespace platform
