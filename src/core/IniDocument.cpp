#include "core/IniDocument.h"

#include <algorithm>
#include <cstring>

namespace core {

namespace {

constexpr BytesView Bom("\xEF\xBB\xBF", 3);
constexpr std::size_t MaxBufferSize = 0x7FFFFFFF; // offsets keep one bit to tell buffers apart
constexpr std::size_t NoPos = BytesView::npos;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

BytesView trimmed(BytesView text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

bool equalNames(BytesView a, BytesView b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldAscii(a[i]) != foldAscii(b[i]))
            return false;
    }
    return true;
}

BytesView unquoted(BytesView value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Where a header's name ends: the last "]" of the line, so that "[A] ; was [B]" names
// "A] ; was [B", as the profile functions read it. NoPos for a line that is no header.
std::size_t headerClose(BytesView trimmedText) {
    if (trimmedText.empty() || trimmedText.front() != '[')
        return NoPos;
    return trimmedText.rfind(']');
}

bool isHeader(BytesView trimmedText) {
    const std::size_t close = headerClose(trimmedText);
    return close != NoPos && close > 0;
}

// The section name of a header line: after "[" up to the last "]".
BytesView headerName(BytesView text) {
    text = trimmed(text);
    const std::size_t close = headerClose(text);
    return close != NoPos && close > 0 ? trimmed(text.substr(1, close - 1)) : BytesView();
}

// The end of the line that starts at start: past its LF, CR LF or lone CR (the profile
// functions end a line at a CR too), or the end of the data. The next LF and CR are cached
// between calls, so that a file of only one kind of line end is searched once for the other.
std::size_t lineEnd(const char* data, std::size_t start, std::size_t size, std::size_t& nextLf,
                    std::size_t& nextCr, bool& lfValid, bool& crValid) {
    auto next = [&](std::size_t& cached, bool& valid, char c) {
        if (!valid || cached < start) {
            const void* hit = std::memchr(data + start, c, size - start);
            cached = hit ? std::size_t(static_cast<const char*>(hit) - data) : size;
            valid = true;
        }
        return cached;
    };
    const std::size_t lf = next(nextLf, lfValid, '\n');
    const std::size_t cr = next(nextCr, crValid, '\r');
    if (lf < cr)
        return lf + 1;
    if (cr < size)
        return (cr + 1 < size && data[cr + 1] == '\n') ? cr + 2 : cr + 1;
    return size;
}

// Whether text holds a line break, a NUL or the one extra character.
bool holdsBreakOr(BytesView text, char extra) {
    for (char c : text) {
        if (c == '\n' || c == '\r' || c == '\0' || c == extra)
            return true;
    }
    return false;
}

#ifdef _WIN32
constexpr char DefaultEol[] = "\r\n";
#else
constexpr char DefaultEol[] = "\n";
#endif

} // namespace

IniDocument::IniDocument() : m_eol(DefaultEol) {}

IniDocument::IniDocument(Bytes bytes) : m_eol(DefaultEol) {
    if (bytes.size() > MaxBufferSize)
        return;
    m_original = std::move(bytes);
    const char* data = m_original.data();
    const std::size_t size = m_original.size();

    if (const char* lf = static_cast<const char*>(std::memchr(data, '\n', size)))
        m_eol = (lf > data && lf[-1] == '\r') ? "\r\n" : "\n";
    else if (std::memchr(data, '\r', size))
        m_eol = "\r";

    std::uint32_t current = None;
    std::uint32_t run = None; // where the lines since the last header go
    std::size_t start = 0;
    std::size_t nextLf = 0;
    std::size_t nextCr = 0;
    bool lfValid = false;
    bool crValid = false;
    while (start < size) {
        const std::size_t end = lineEnd(data, start, size, nextLf, nextCr, lfValid, crValid);
        const char last = data[end - 1];
        const auto ending = std::uint8_t(last == '\n' || last == '\r' ? HasEnding : 0);
        const auto index = std::uint32_t(m_lines.size());
        Line line{
            std::uint32_t(start), std::uint32_t(end - start), index + 1, current, Run, ending};
        const BytesView text = trimmed(lineText(line));
        if (isHeader(text)) {
            line.kind = Header;
            current = std::uint32_t(m_sections.size());
            line.section = current;
            Section section{index, index};
            const BytesView name = headerName(text);
            const std::uint32_t hash = hashName(name, 0);
            if (findSection(name, hash) == None) {
                section.indexed = true;
                insertSlot(m_sectionTable, m_sectionCount, {current, hash});
            } else {
                m_duplicateSections = true;
            }
            m_sections.push_back(section);
            run = None;
        } else if (run != None) {
            Line& lines = m_lines[run];
            lines.len = std::uint32_t(end - lines.off);
            lines.flags = ending;
            start = end;
            continue;
        } else {
            run = index;
        }
        m_lines.push_back(line);
        start = end;
    }
    if (!m_lines.empty()) {
        m_head = 0;
        m_tail = std::uint32_t(m_lines.size() - 1);
        m_lines.back().next = None;
    }
}

IniDocument::LineTable& IniDocument::LineTable::operator=(const LineTable& other) {
    if (this == &other)
        return *this;
    m_blocks.clear();
    m_size = 0;
    for (std::uint32_t i = 0; i < other.size(); ++i)
        push_back(other[i]);
    return *this;
}

void IniDocument::LineTable::push_back(const Line& line) {
    if ((m_size >> Shift) == m_blocks.size())
        m_blocks.push_back(std::make_unique_for_overwrite<Line[]>(std::size_t(Mask) + 1));
    (*this)[m_size++] = line;
}

void IniDocument::expand(std::uint32_t s) const {
    Section& section = m_sections[s];
    if (section.expanded)
        return;
    section.expanded = true;
    const std::uint32_t first = m_lines[section.header].next;
    if (first == None || m_lines[first].kind != Run || m_lines[first].section != s)
        return;
    const Line run = m_lines[first];
    const char* data = m_original.data();
    const std::size_t size = std::size_t(run.off) + run.len;
    std::size_t nextLf = 0;
    std::size_t nextCr = 0;
    bool lfValid = false;
    bool crValid = false;
    std::uint32_t previous = None;
    for (std::size_t start = run.off; start < size;) {
        const std::size_t end = lineEnd(data, start, size, nextLf, nextCr, lfValid, crValid);
        const char last = data[end - 1];
        Line line{std::uint32_t(start),
                  std::uint32_t(end - start),
                  None,
                  s,
                  Blank,
                  std::uint8_t(last == '\n' || last == '\r' ? HasEnding : 0)};
        const BytesView text = trimmed(lineText(line));
        if (!text.empty())
            line.kind = text.front() == ';' ? Comment : Entry_;
        // The run's own slot holds its first line; the others follow it in the order.
        std::uint32_t index = first;
        if (previous != None) {
            index = m_lines.size();
            m_lines[previous].next = index;
            m_lines.push_back(line);
        } else {
            m_lines[first] = line;
        }
        if (line.kind == Entry_)
            section.lastEntry = index;
        previous = index;
        start = end;
    }
    m_lines[previous].next = run.next;
    if (m_tail == first)
        m_tail = previous;
}

BytesView IniDocument::lineText(const Line& line) const {
    const bool added = line.off & AddedBit;
    const Bytes& buffer = added ? m_added : m_original;
    BytesView text(buffer.data() + (line.off & ~AddedBit), line.len);
    if (line.flags & HasEnding) {
        const char last = text.back();
        text.remove_suffix(1);
        if (last == '\n' && text.ends_with('\r'))
            text.remove_suffix(1);
    }
    // A byte-order mark belongs to the file, not to its first line.
    if (!added && line.off == 0 && text.starts_with(Bom))
        text.remove_prefix(Bom.size());
    return text;
}

BytesView IniDocument::lineKey(const Line& line) const {
    const BytesView text = lineText(line);
    const std::size_t eq = text.find('=');
    return trimmed(eq != NoPos ? text.substr(0, eq) : text);
}

BytesView IniDocument::lineValue(const Line& line) const {
    const BytesView text = lineText(line);
    const std::size_t eq = text.find('=');
    return eq != NoPos ? trimmed(text.substr(eq + 1)) : BytesView();
}

BytesView IniDocument::sectionName(std::uint32_t section) const {
    return headerName(lineText(m_lines[m_sections[section].header]));
}

std::uint32_t IniDocument::hashName(BytesView name, std::uint32_t seed) {
    // FNV-1a over the case-folded bytes, seeded with the section for keys.
    std::uint32_t h = 2166136261u ^ (seed * 0x9E3779B1u);
    for (char c : name) {
        h ^= std::uint8_t(foldAscii(c));
        h *= 16777619u;
    }
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

std::uint32_t IniDocument::findSection(BytesView name, std::uint32_t hash) const {
    if (m_sectionTable.empty())
        return None;
    const std::size_t mask = m_sectionTable.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_sectionTable[i];
        if (slot.id == None)
            return None;
        if (slot.hash == hash && equalNames(sectionName(slot.id), name))
            return slot.id;
    }
}

void IniDocument::indexKeys(std::uint32_t s) const {
    expand(s);
    Section& section = m_sections[s];
    section.keysIndexed = true;
    for (std::uint32_t i = m_lines[section.header].next; i != None && m_lines[i].section == s;
         i = m_lines[i].next) {
        Line& line = m_lines[i];
        if (line.kind != Entry_ || (line.flags & Deleted))
            continue;
        const BytesView key = lineKey(line);
        const std::uint32_t hash = hashName(key, s + 1);
        if (findKey(s, key, hash) == None) {
            line.flags |= Indexed;
            insertSlot(m_keyTable, m_keyCount, {i, hash});
        } else {
            section.duplicateKeys = true;
        }
    }
}

std::uint32_t IniDocument::findKey(std::uint32_t section, BytesView key, std::uint32_t hash) const {
    if (!m_sections[section].keysIndexed)
        indexKeys(section);
    if (m_keyTable.empty())
        return None;
    const std::size_t mask = m_keyTable.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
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

void IniDocument::growTable(std::vector<Slot>& table, std::uint32_t count) {
    // Linear probing stays short below 70% load.
    if (!table.empty() && (std::size_t(count) + 1) * 10 <= table.size() * 7)
        return;
    std::vector<Slot> bigger(table.empty() ? 16 : table.size() * 2);
    const std::size_t mask = bigger.size() - 1;
    for (const Slot& slot : table) {
        if (slot.id == None)
            continue;
        std::size_t i = slot.hash & mask;
        while (bigger[i].id != None)
            i = (i + 1) & mask;
        bigger[i] = slot;
    }
    table.swap(bigger);
}

void IniDocument::insertSlot(std::vector<Slot>& table, std::uint32_t& count, Slot slot) const {
    growTable(table, count);
    const std::size_t mask = table.size() - 1;
    std::size_t i = slot.hash & mask;
    while (table[i].id != None)
        i = (i + 1) & mask;
    table[i] = slot;
    ++count;
}

void IniDocument::eraseSlot(std::vector<Slot>& table, std::uint32_t& count, std::uint32_t id,
                            std::uint32_t hash) const {
    if (table.empty())
        return;
    const std::size_t mask = table.size() - 1;
    std::size_t i = hash & mask;
    while (table[i].id != id) {
        if (table[i].id == None)
            return;
        i = (i + 1) & mask;
    }
    // Backward-shift deletion keeps every probe chain unbroken without tombstones.
    for (std::size_t j = (i + 1) & mask; table[j].id != None; j = (j + 1) & mask) {
        const std::size_t home = table[j].hash & mask;
        const bool staysPut = (i <= j) ? (i < home && home <= j) : (i < home || home <= j);
        if (staysPut)
            continue;
        table[i] = table[j];
        i = j;
    }
    table[i] = Slot{};
    --count;
}

void IniDocument::reserveAdded(std::size_t more) {
    // Grow geometrically: reserve() alone would reallocate to the exact size on every edit.
    const std::size_t needed = m_added.size() + more;
    if (needed > m_added.capacity())
        m_added.reserve(std::max(needed, m_added.capacity() * 2));
}

BytesView IniDocument::lineBytes(const Line& line) const {
    const Bytes& buffer = line.off & AddedBit ? m_added : m_original;
    return BytesView(buffer.data() + (line.off & ~AddedBit), line.len);
}

std::uint32_t IniDocument::appendLine(std::initializer_list<BytesView> pieces, std::uint32_t after,
                                      std::uint8_t kind, std::uint32_t section) {
    std::size_t size = 0;
    for (BytesView piece : pieces)
        size += piece.size();
    reserveAdded(size);
    const auto index = std::uint32_t(m_lines.size());
    Line line{std::uint32_t(m_added.size()) | AddedBit,
              std::uint32_t(size),
              None,
              section,
              kind,
              HasEnding};
    for (BytesView piece : pieces)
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

void IniDocument::deleteLine(std::uint32_t index) {
    Line& line = m_lines[index];
    if (line.flags & Indexed)
        eraseSlot(m_keyTable, m_keyCount, index, hashName(lineKey(line), line.section + 1));
    line.flags = std::uint8_t((line.flags | Deleted) & ~Indexed);
}

std::optional<Bytes> IniDocument::value(BytesView section, BytesView key) const {
    section = trimmed(section);
    key = trimmed(key);
    const std::uint32_t s = findSection(section, hashName(section, 0));
    if (s == None)
        return std::nullopt;
    const std::uint32_t line = findKey(s, key, hashName(key, s + 1));
    if (line == None)
        return std::nullopt;
    return Bytes(unquoted(lineValue(m_lines[line])));
}

std::vector<Bytes> IniDocument::sectionNames() const {
    std::vector<Bytes> names;
    for (std::uint32_t s = 0; s < m_sections.size(); ++s) {
        if (m_sections[s].indexed && !m_sections[s].removed)
            names.emplace_back(sectionName(s));
    }
    return names;
}

std::vector<IniDocument::Entry> IniDocument::sectionEntries(BytesView section) const {
    std::vector<Entry> entries;
    section = trimmed(section);
    const std::uint32_t s = findSection(section, hashName(section, 0));
    if (s == None)
        return entries;
    expand(s);
    for (std::uint32_t i = m_lines[m_sections[s].header].next; i != None && m_lines[i].section == s;
         i = m_lines[i].next) {
        const Line& line = m_lines[i];
        if (line.kind != Entry_ || (line.flags & Deleted))
            continue;
        Entry entry{Bytes(lineKey(line)), std::nullopt};
        if (lineText(line).find('=') != NoPos)
            entry.value = Bytes(unquoted(lineValue(line)));
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool IniDocument::isValidSection(BytesView section) {
    return !holdsBreakOr(section, ']');
}

bool IniDocument::isValidKey(BytesView key) {
    key = trimmed(key);
    if (holdsBreakOr(key, '='))
        return false;
    return key.empty() || (key.front() != ';' && key.front() != '[');
}

bool IniDocument::isValidValue(BytesView value) {
    return !holdsBreakOr(value, '\n');
}

bool IniDocument::needsQuotes(BytesView value) {
    return !value.empty() &&
           (isBlank(value.front()) || isBlank(value.back()) ||
            (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
             value.back() == value.front()));
}

IniDocument::Rewrite IniDocument::rewriteOf(const Line& line, BytesView quote,
                                            BytesView value) const {
    Rewrite rewrite;
    const BytesView text = lineText(line);
    const BytesView whole = lineBytes(line);
    const std::size_t textStart = std::size_t(text.data() - whole.data());
    const std::size_t textEnd = textStart + text.size();
    const std::size_t eq = text.find('=');
    rewrite.keep = textEnd; // bytes of the old line that stay in front of the new value
    if (eq != NoPos) {
        rewrite.keep = textStart + eq + 1;
        while (!value.empty() && rewrite.keep < textEnd && isBlank(whole[rewrite.keep]))
            ++rewrite.keep;
    }
    rewrite.sign = eq != NoPos ? BytesView() : BytesView("=");
    rewrite.endingSize = whole.size() - textEnd;
    rewrite.newSize =
        rewrite.keep + rewrite.sign.size() + 2 * quote.size() + value.size() + rewrite.endingSize;
    if (rewrite.newSize == whole.size()) {
        std::size_t at = rewrite.keep;
        bool same = true;
        for (BytesView piece : {rewrite.sign, quote, value, quote}) {
            same = same && whole.substr(at, piece.size()) == piece;
            at += piece.size();
        }
        rewrite.unchanged = same;
    }
    return rewrite;
}

bool IniDocument::holds(BytesView section, BytesView key, BytesView value) const {
    section = trimmed(section);
    key = trimmed(key);
    if (!isValidSection(section) || !isValidKey(key) || !isValidValue(value))
        return false;
    const std::uint32_t s = findSection(section, hashName(section, 0));
    if (s == None)
        return false;
    const std::uint32_t existing = findKey(s, key, hashName(key, s + 1));
    if (existing == None)
        return false;
    const BytesView quote = needsQuotes(value) ? BytesView("\"") : BytesView();
    return rewriteOf(m_lines[existing], quote, value).unchanged;
}

IniDocument::Edit IniDocument::setValue(BytesView section, BytesView key, BytesView value) {
    section = trimmed(section);
    key = trimmed(key);
    if (!isValidSection(section) || !isValidKey(key) || !isValidValue(value))
        return Edit::Refused;
    const BytesView quote = needsQuotes(value) ? BytesView("\"") : BytesView();
    // Room for a header, the entry and their line endings.
    if (m_added.size() + section.size() + key.size() + value.size() + 16 > MaxBufferSize)
        return Edit::Refused;

    const std::uint32_t sectionHash = hashName(section, 0);
    std::uint32_t s = findSection(section, sectionHash);
    if (s == None) {
        s = std::uint32_t(m_sections.size());
        const std::uint32_t line = appendLine({"[", section, "]", m_eol}, m_tail, Header, s);
        Section created{line, line};
        created.expanded = true;
        created.indexed = true;
        created.keysIndexed = true;
        m_sections.push_back(created);
        insertSlot(m_sectionTable, m_sectionCount, {s, sectionHash});
    }

    const std::uint32_t keyHash = hashName(key, s + 1);
    const std::uint32_t existing = findKey(s, key, keyHash);
    if (existing == None) {
        const std::uint32_t line =
            appendLine({key, "=", quote, value, quote, m_eol}, m_sections[s].lastEntry, Entry_, s);
        m_sections[s].lastEntry = line;
        m_lines[line].flags |= Indexed;
        insertSlot(m_keyTable, m_keyCount, {line, keyHash});
        return Edit::Changed;
    }

    // Keep the line's own key, spacing and line ending; only the value changes.
    Line& line = m_lines[existing];
    const Rewrite rewrite = rewriteOf(line, quote, value);
    if (rewrite.unchanged)
        return Edit::Unchanged;
    const std::size_t keep = rewrite.keep;
    const BytesView sign = rewrite.sign;
    const std::size_t endingSize = rewrite.endingSize;
    const std::size_t newSize = rewrite.newSize;

    reserveAdded(newSize);
    const BytesView old = lineBytes(line); // the reserve may have moved the added text
    const auto off = std::uint32_t(m_added.size());
    m_added.append(old.substr(0, keep)).append(sign).append(quote).append(value).append(quote);
    m_added.append(old.substr(old.size() - endingSize));
    line.off = off | AddedBit;
    line.len = std::uint32_t(newSize);
    return Edit::Changed;
}

IniDocument::Edit IniDocument::removeKey(BytesView section, BytesView key) {
    section = trimmed(section);
    key = trimmed(key);
    if (!isValidSection(section) || !isValidKey(key))
        return Edit::Refused;
    const std::uint32_t s = findSection(section, hashName(section, 0));
    if (s == None)
        return Edit::Unchanged;
    const std::uint32_t found = findKey(s, key, hashName(key, s + 1));
    if (found == None)
        return Edit::Unchanged;
    deleteLine(found);
    if (m_sections[s].duplicateKeys) {
        for (std::uint32_t i = m_lines[m_sections[s].header].next;
             i != None && m_lines[i].section == s; i = m_lines[i].next) {
            const Line& line = m_lines[i];
            if (line.kind == Entry_ && !(line.flags & Deleted) && equalNames(lineKey(line), key))
                deleteLine(i);
        }
    }
    return Edit::Changed;
}

IniDocument::Edit IniDocument::removeSection(BytesView section) {
    section = trimmed(section);
    if (!isValidSection(section))
        return Edit::Refused;
    const std::uint32_t sectionHash = hashName(section, 0);
    const std::uint32_t s = findSection(section, sectionHash);
    if (s == None)
        return Edit::Unchanged;
    auto removeLines = [this](std::uint32_t id) {
        for (std::uint32_t i = m_sections[id].header; i != None && m_lines[i].section == id;
             i = m_lines[i].next)
            deleteLine(i);
        m_sections[id].removed = true;
    };
    eraseSlot(m_sectionTable, m_sectionCount, s, sectionHash);
    removeLines(s);
    if (m_duplicateSections) {
        for (std::uint32_t other = 0; other < m_sections.size(); ++other) {
            if (!m_sections[other].removed && equalNames(sectionName(other), section))
                removeLines(other);
        }
    }
    return Edit::Changed;
}

Bytes IniDocument::toBytes() const {
    Bytes out;
    out.reserve(m_original.size() + m_added.size() + m_eol.size());
    bool needsEol = false;
    for (std::uint32_t i = m_head; i != None; i = m_lines[i].next) {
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

} // namespace core
