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

    std::size_t start = 0;
    std::size_t nextLf = 0;
    std::size_t nextCr = 0;
    bool lfValid = false;
    bool crValid = false;
    while (start < size) {
        const std::size_t end = lineEnd(data, start, size, nextLf, nextCr, lfValid, crValid);
        const char last = data[end - 1];
        const Line line{std::uint32_t(start), std::uint32_t(end - start), None, Blank,
                        std::uint8_t(last == '\n' || last == '\r' ? HasEnding : 0)};
        const BytesView text = trimmed(lineText(line));
        if (isHeader(text))
            m_sections.push_back(Section{std::uint32_t(start)});
        start = end;
    }
    // The table sized once for every section, so that it is never rebuilt while it grows.
    std::size_t slots = 16;
    while (slots * 7 < (m_sections.size() + 1) * 10)
        slots *= 2;
    m_sectionTable.assign(m_sections.empty() ? 0 : slots, None);
    for (std::uint32_t s = 0; s < m_sections.size(); ++s) {
        const BytesView name = sectionName(s);
        const std::uint32_t hash = hashName(name);
        if (findSection(name, hash) != None) {
            m_duplicateSections = true;
            continue;
        }
        m_sections[s].flags = FirstOfName;
        insertSlot(m_sectionTable, m_sectionCount, s, hash,
                   [this](std::uint32_t i) { return sectionHash(i); });
    }
    m_originalSections = std::uint32_t(m_sections.size());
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

BytesView IniDocument::sectionBytes(std::uint32_t s) const {
    const std::size_t start = m_sections[s].start;
    const std::size_t end =
        s + 1 < m_originalSections ? m_sections[s + 1].start : m_original.size();
    return BytesView(m_original.data() + start, end - start);
}

IniDocument::Open& IniDocument::open(std::uint32_t s) const {
    if (m_sections[s].open != Closed)
        return m_open[m_sections[s].open];
    m_readTables.erase(s); // the split section's own table takes over
    const BytesView bytes = sectionBytes(s);
    const char* data = m_original.data();
    const std::size_t size = std::size_t(m_sections[s].start) + bytes.size();
    std::size_t nextLf = 0;
    std::size_t nextCr = 0;
    bool lfValid = false;
    bool crValid = false;
    Open opened;
    opened.header = opened.lastEntry = m_lines.size();
    std::uint32_t previous = None;
    for (std::size_t start = m_sections[s].start; start < size;) {
        const std::size_t end = lineEnd(data, start, size, nextLf, nextCr, lfValid, crValid);
        const char last = data[end - 1];
        Line line{std::uint32_t(start), std::uint32_t(end - start), None, Blank,
                  std::uint8_t(last == '\n' || last == '\r' ? HasEnding : 0)};
        if (previous == None) {
            line.kind = Header;
        } else {
            const BytesView text = trimmed(lineText(line));
            if (!text.empty())
                line.kind = text.front() == ';' ? Comment : Entry_;
        }
        const std::uint32_t index = m_lines.size();
        if (previous != None)
            m_lines[previous].next = index;
        m_lines.push_back(line);
        if (line.kind == Entry_) {
            opened.lastEntry = index;
            ++opened.entries;
        }
        previous = index;
        start = end;
    }
    m_sections[s].open = std::uint32_t(m_open.size());
    m_open.push_back(std::move(opened));
    return m_open.back();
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

BytesView IniDocument::sectionName(std::uint32_t s) const {
    const Section& section = m_sections[s];
    if (section.open != Closed)
        return headerName(lineText(m_lines[m_open[section.open].header]));
    // The header line alone, without splitting the rest of the section.
    const BytesView bytes = sectionBytes(s);
    std::size_t end = 0;
    while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
        ++end;
    BytesView text = bytes.substr(0, end);
    if (section.start == 0 && text.starts_with(Bom))
        text.remove_prefix(Bom.size());
    return headerName(text);
}

std::uint32_t IniDocument::hashName(BytesView name) {
    // FNV-1a over the case-folded bytes.
    std::uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= std::uint8_t(foldAscii(c));
        h *= 16777619u;
    }
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

std::uint32_t IniDocument::sectionHash(std::uint32_t s) const {
    return hashName(sectionName(s));
}

std::uint32_t IniDocument::keyHash(std::uint32_t line) const {
    return hashName(lineKey(m_lines[line]));
}

std::uint32_t IniDocument::findSection(BytesView name, std::uint32_t hash) const {
    if (m_sectionTable.empty())
        return None;
    const std::size_t mask = m_sectionTable.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint32_t id = m_sectionTable[i];
        if (id == None)
            return None;
        if (equalNames(sectionName(id), name))
            return id;
    }
}

void IniDocument::indexKeys(Open& opened) const {
    // Sized once for every key it will hold, so that it is never held twice while it grows.
    std::size_t slots = 16;
    while (slots * 7 < (std::size_t(opened.entries) + 1) * 10)
        slots *= 2;
    opened.keyTable.assign(slots, None);
    for (std::uint32_t i = m_lines[opened.header].next; i != None; i = m_lines[i].next) {
        const Line& line = m_lines[i];
        if (line.kind != Entry_ || (line.flags & Deleted))
            continue;
        bool found = false;
        const BytesView key = lineKey(line);
        const std::uint32_t hash = hashName(key);
        if (!opened.keyTable.empty()) {
            const std::size_t mask = opened.keyTable.size() - 1;
            for (std::size_t j = hash & mask; opened.keyTable[j] != None; j = (j + 1) & mask) {
                if (equalNames(lineKey(m_lines[opened.keyTable[j]]), key)) {
                    found = true;
                    break;
                }
            }
        }
        if (found)
            opened.duplicateKeys = true;
        else
            insertSlot(opened.keyTable, opened.keyCount, i, hash,
                       [this](std::uint32_t id) { return keyHash(id); });
    }
}

std::uint32_t IniDocument::findKey(std::uint32_t section, BytesView key) const {
    // A few keys are searched in order; the first of a name wins either way.
    constexpr std::uint32_t FewKeys = 8;
    Open& opened = open(section);
    if (opened.keyTable.empty() && opened.entries > FewKeys)
        indexKeys(opened);
    if (opened.keyTable.empty()) {
        for (std::uint32_t i = m_lines[opened.header].next; i != None; i = m_lines[i].next) {
            const Line& line = m_lines[i];
            if (line.kind == Entry_ && !(line.flags & Deleted) && equalNames(lineKey(line), key))
                return i;
        }
        return None;
    }
    const std::size_t mask = opened.keyTable.size() - 1;
    for (std::size_t i = hashName(key) & mask;; i = (i + 1) & mask) {
        const std::uint32_t id = opened.keyTable[i];
        if (id == None)
            return None;
        if (equalNames(lineKey(m_lines[id]), key))
            return id;
    }
}

IniDocument::Line IniDocument::originalLine(std::size_t start) const {
    // Sections start at a line's start, so this ends where the split would end the line.
    const char* data = m_original.data();
    const std::size_t size = m_original.size();
    std::size_t end = start;
    while (end < size && data[end] != '\n' && data[end] != '\r')
        ++end;
    std::uint8_t flags = 0;
    if (end < size) {
        flags = HasEnding;
        end += (data[end] == '\r' && end + 1 < size && data[end + 1] == '\n') ? 2 : 1;
    }
    Line line{std::uint32_t(start), std::uint32_t(end - start), None, Blank, flags};
    const BytesView text = trimmed(lineText(line));
    if (!text.empty())
        line.kind = text.front() == ';' ? Comment : Entry_;
    return line;
}

template <typename Visit> void IniDocument::eachLine(std::uint32_t s, Visit visit) const {
    const Section& section = m_sections[s];
    if (section.open != Closed) {
        for (std::uint32_t i = m_lines[m_open[section.open].header].next; i != None;
             i = m_lines[i].next) {
            if (!(m_lines[i].flags & Deleted) && visit(m_lines[i]))
                return;
        }
        return;
    }
    const char* data = m_original.data();
    const std::size_t end = std::size_t(section.start) + sectionBytes(s).size();
    std::size_t nextLf = 0;
    std::size_t nextCr = 0;
    bool lfValid = false;
    bool crValid = false;
    std::size_t start = section.start + originalLine(section.start).len; // after the header
    while (start < end) {
        const std::size_t lineEnds = lineEnd(data, start, end, nextLf, nextCr, lfValid, crValid);
        const char last = data[lineEnds - 1];
        Line line{std::uint32_t(start), std::uint32_t(lineEnds - start), None, Blank,
                  std::uint8_t(last == '\n' || last == '\r' ? HasEnding : 0)};
        const BytesView text = trimmed(lineText(line));
        if (!text.empty())
            line.kind = text.front() == ';' ? Comment : Entry_;
        if (visit(line))
            return;
        start = lineEnds;
    }
}

std::optional<IniDocument::Line> IniDocument::readKey(std::uint32_t s, BytesView key) const {
    // A few hundred bytes are searched in order; the first of a name wins either way.
    constexpr std::size_t FewBytes = 512;
    const Section& section = m_sections[s];
    if (section.open != Closed) {
        const std::uint32_t found = findKey(s, key);
        return found == None ? std::nullopt : std::optional<Line>(m_lines[found]);
    }
    std::optional<Line> found;
    if (sectionBytes(s).size() <= FewBytes) {
        eachLine(s, [&](const Line& line) {
            if (line.kind == Entry_ && equalNames(lineKey(line), key))
                found = line;
            return found.has_value();
        });
        return found;
    }
    auto [it, made] = m_readTables.try_emplace(s);
    std::vector<std::uint32_t>& table = it->second;
    // An entry line's key, without splitting the line first.
    auto keyAt = [this](std::uint32_t start) {
        const BytesView rest = BytesView(m_original).substr(start);
        std::size_t stop = 0;
        while (stop < rest.size() && rest[stop] != '=' && rest[stop] != '\n' && rest[stop] != '\r')
            ++stop;
        return trimmed(rest.substr(0, stop));
    };
    if (made) {
        // Sized once for at most one key a line.
        const BytesView bytes = sectionBytes(s);
        std::size_t lines = 1;
        for (const char *p = bytes.data(), *stop = p + bytes.size();
             (p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(stop - p)))); ++p)
            ++lines;
        for (const char *p = bytes.data(), *stop = p + bytes.size();
             (p = static_cast<const char*>(std::memchr(p, '\r', std::size_t(stop - p)))); ++p)
            lines += p + 1 == stop || p[1] != '\n';
        std::size_t slots = 16;
        while (slots * 7 < (lines + 1) * 10)
            slots *= 2;
        table.assign(slots, None);
        const std::size_t mask = slots - 1;
        eachLine(s, [&](const Line& line) {
            if (line.kind != Entry_)
                return false;
            const BytesView name = lineKey(line);
            std::size_t i = hashName(name) & mask;
            while (table[i] != None && !equalNames(keyAt(table[i]), name))
                i = (i + 1) & mask;
            if (table[i] == None)
                table[i] = line.off;
            return false;
        });
    }
    const std::size_t mask = table.size() - 1;
    for (std::size_t i = hashName(key) & mask;; i = (i + 1) & mask) {
        if (table[i] == None)
            return std::nullopt;
        if (equalNames(keyAt(table[i]), key))
            return originalLine(table[i]);
    }
}

template <typename HashOf>
void IniDocument::insertSlot(std::vector<std::uint32_t>& table, std::uint32_t& count,
                             std::uint32_t id, std::uint32_t hash, HashOf hashOf) {
    // Linear probing stays short below 70% load.
    if (table.empty() || (std::size_t(count) + 1) * 10 > table.size() * 7) {
        std::vector<std::uint32_t> bigger(table.empty() ? 16 : table.size() * 2, None);
        const std::size_t mask = bigger.size() - 1;
        for (const std::uint32_t slot : table) {
            if (slot == None)
                continue;
            std::size_t i = hashOf(slot) & mask;
            while (bigger[i] != None)
                i = (i + 1) & mask;
            bigger[i] = slot;
        }
        table.swap(bigger);
    }
    const std::size_t mask = table.size() - 1;
    std::size_t i = hash & mask;
    while (table[i] != None)
        i = (i + 1) & mask;
    table[i] = id;
    ++count;
}

template <typename HashOf>
void IniDocument::eraseSlot(std::vector<std::uint32_t>& table, std::uint32_t& count,
                            std::uint32_t id, std::uint32_t hash, HashOf hashOf) {
    if (table.empty())
        return;
    const std::size_t mask = table.size() - 1;
    std::size_t i = hash & mask;
    while (table[i] != id) {
        if (table[i] == None)
            return;
        i = (i + 1) & mask;
    }
    // Backward-shift deletion keeps every probe chain unbroken without tombstones.
    for (std::size_t j = (i + 1) & mask; table[j] != None; j = (j + 1) & mask) {
        const std::size_t home = hashOf(table[j]) & mask;
        const bool staysPut = (i <= j) ? (i < home && home <= j) : (i < home || home <= j);
        if (staysPut)
            continue;
        table[i] = table[j];
        i = j;
    }
    table[i] = None;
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
                                      std::uint8_t kind) {
    std::size_t size = 0;
    for (BytesView piece : pieces)
        size += piece.size();
    reserveAdded(size);
    const auto index = std::uint32_t(m_lines.size());
    Line line{std::uint32_t(m_added.size()) | AddedBit, std::uint32_t(size), None, kind, HasEnding};
    for (BytesView piece : pieces)
        m_added.append(piece);
    if (after != None) {
        line.next = m_lines[after].next;
        m_lines[after].next = index;
    }
    m_lines.push_back(line);
    return index;
}

void IniDocument::deleteLine(Open& opened, std::uint32_t index) {
    Line& line = m_lines[index];
    if (line.kind == Entry_ && !(line.flags & Deleted))
        eraseSlot(opened.keyTable, opened.keyCount, index, keyHash(index),
                  [this](std::uint32_t id) { return keyHash(id); });
    line.flags |= Deleted;
}

std::optional<Bytes> IniDocument::value(BytesView section, BytesView key) const {
    section = trimmed(section);
    key = trimmed(key);
    const std::uint32_t s = findSection(section, hashName(section));
    if (s == None)
        return std::nullopt;
    const std::optional<Line> line = readKey(s, key);
    if (!line)
        return std::nullopt;
    return Bytes(unquoted(lineValue(*line)));
}

std::vector<Bytes> IniDocument::sectionNames() const {
    std::vector<Bytes> names;
    for (std::uint32_t s = 0; s < m_sections.size(); ++s) {
        if ((m_sections[s].flags & (FirstOfName | Removed)) == FirstOfName)
            names.emplace_back(sectionName(s));
    }
    return names;
}

std::vector<IniDocument::Entry> IniDocument::sectionEntries(BytesView section) const {
    std::vector<Entry> entries;
    section = trimmed(section);
    const std::uint32_t s = findSection(section, hashName(section));
    if (s == None)
        return entries;
    eachLine(s, [&](const Line& line) {
        if (line.kind != Entry_)
            return false;
        Entry entry{Bytes(lineKey(line)), std::nullopt};
        if (lineText(line).find('=') != NoPos)
            entry.value = Bytes(unquoted(lineValue(line)));
        entries.push_back(std::move(entry));
        return false;
    });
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
    const std::uint32_t s = findSection(section, hashName(section));
    if (s == None)
        return false;
    const std::optional<Line> existing = readKey(s, key);
    if (!existing)
        return false;
    const BytesView quote = needsQuotes(value) ? BytesView("\"") : BytesView();
    return rewriteOf(*existing, quote, value).unchanged;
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

    const std::uint32_t sectionHash = hashName(section);
    std::uint32_t s = findSection(section, sectionHash);
    if (s == None) {
        s = std::uint32_t(m_sections.size());
        const std::uint32_t line = appendLine({"[", section, "]", m_eol}, None, Header);
        m_sections.push_back(Section{None, std::uint32_t(m_open.size()), FirstOfName});
        Open& added = m_open.emplace_back();
        added.header = added.lastEntry = line;
        insertSlot(m_sectionTable, m_sectionCount, s, sectionHash,
                   [this](std::uint32_t i) { return this->sectionHash(i); });
    }

    const std::uint32_t existing = findKey(s, key);
    if (existing == None) {
        Open& opened = open(s);
        const std::uint32_t line =
            appendLine({key, "=", quote, value, quote, m_eol}, opened.lastEntry, Entry_);
        opened.lastEntry = line;
        ++opened.entries;
        if (!opened.keyTable.empty())
            insertSlot(opened.keyTable, opened.keyCount, line, hashName(key),
                       [this](std::uint32_t id) { return keyHash(id); });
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
    const std::uint32_t s = findSection(section, hashName(section));
    if (s == None)
        return Edit::Unchanged;
    const std::uint32_t found = findKey(s, key);
    if (found == None)
        return Edit::Unchanged;
    Open& opened = open(s);
    deleteLine(opened, found);
    // A few keys are not indexed, so whether one has a double is not known.
    if (opened.duplicateKeys || opened.keyTable.empty()) {
        for (std::uint32_t i = m_lines[found].next; i != None; i = m_lines[i].next) {
            const Line& line = m_lines[i];
            if (line.kind == Entry_ && !(line.flags & Deleted) && equalNames(lineKey(line), key))
                deleteLine(opened, i);
        }
    }
    return Edit::Changed;
}

IniDocument::Edit IniDocument::removeSection(BytesView section) {
    section = trimmed(section);
    if (!isValidSection(section))
        return Edit::Refused;
    const std::uint32_t hash = hashName(section);
    const std::uint32_t s = findSection(section, hash);
    if (s == None)
        return Edit::Unchanged;
    // A removed section is never looked into again: its lines are simply not written.
    eraseSlot(m_sectionTable, m_sectionCount, s, hash,
              [this](std::uint32_t i) { return sectionHash(i); });
    m_sections[s].flags |= Removed;
    if (m_duplicateSections) {
        for (std::uint32_t other = 0; other < m_sections.size(); ++other) {
            if (!(m_sections[other].flags & Removed) && equalNames(sectionName(other), section))
                m_sections[other].flags |= Removed;
        }
    }
    return Edit::Changed;
}

Bytes IniDocument::toBytes() const {
    Bytes out;
    out.reserve(m_original.size() + m_added.size() + m_eol.size());
    bool needsEol = false;
    auto add = [&](BytesView bytes) {
        if (bytes.empty())
            return;
        if (needsEol)
            out.append(m_eol);
        out.append(bytes);
        needsEol = bytes.back() != '\n' && bytes.back() != '\r';
    };
    // The text before the first header belongs to no section and is never edited.
    add(BytesView(m_original).substr(0, m_originalSections ? m_sections[0].start : NoPos));
    for (std::uint32_t s = 0; s < m_sections.size(); ++s) {
        const Section& section = m_sections[s];
        if (section.flags & Removed)
            continue;
        if (section.open == Closed) {
            add(sectionBytes(s));
            continue;
        }
        for (std::uint32_t i = m_open[section.open].header; i != None; i = m_lines[i].next) {
            if (!(m_lines[i].flags & Deleted))
                add(lineBytes(m_lines[i]));
        }
    }
    return out;
}

} // namespace core
