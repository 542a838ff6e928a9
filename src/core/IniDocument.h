#pragma once

#include "core/Text.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace core {

// One INI file held in memory as its original bytes plus the edits made to it. It reads the
// text the way the Windows profile functions do, and it edits so that every byte that an edit
// does not own stays as it was:
// - A line ends at LF, CR LF or a lone CR.
// - "[name]" starts a section, the name running to the last "]" of the line; a line without
//   "]" is no header. key=value splits at the first "=", and names and values are
//   trimmed of blanks and tabs; one matching pair of enclosing quotes is removed from a value;
//   ";" starts a comment line; a line without "=" is an entry without a value.
// - Names match regardless of ASCII case; the first section of a name, and the first key of a
//   name in it, win.
// - A new key goes after the last entry of its section, a new section at the end of the file,
//   both with the file's own line ending.
// Sections and keys are indexed by hash tables over line numbers (a section's keys when it
// is first looked into), and new lines are linked
// into the line order, so an edit costs the same however large the file is. Until a section is
// looked into, its lines are held as one run of the original bytes: a large file then costs
// little more memory than its bytes.
class IniDocument {
public:
    enum class Edit { Changed, Unchanged, Refused };

    struct Entry {
        Bytes key;
        std::optional<Bytes> value; // none for a line without "="
        bool operator==(const Entry&) const = default;
    };

    IniDocument();
    explicit IniDocument(Bytes bytes);

    // The value as read (trimmed, one pair of quotes removed), or none when the section or
    // key is absent. An entry without "=" reads as an empty value.
    std::optional<Bytes> value(BytesView section, BytesView key) const;
    // Section names in file order, each once (the first spelling wins).
    std::vector<Bytes> sectionNames() const;
    // Every entry line of the first section of that name, in file order.
    std::vector<Entry> sectionEntries(BytesView section) const;

    Edit setValue(BytesView section, BytesView key, BytesView value);
    // Whether setValue would leave the document as it is.
    bool holds(BytesView section, BytesView key, BytesView value) const;
    // Removes every entry of that key in the section, so that the key is really gone.
    Edit removeKey(BytesView section, BytesView key);
    // Removes every section of that name with all its lines.
    Edit removeSection(BytesView section);

    // Whether a name or value can be written without changing the file's structure.
    static bool isValidSection(BytesView section);
    static bool isValidKey(BytesView key);
    static bool isValidValue(BytesView value);
    // Whether a value goes inside double quotes to read back unchanged.
    static bool needsQuotes(BytesView value);

    Bytes toBytes() const;
    // Bytes of the original text and of the lines that edits added.
    std::size_t originalSize() const { return m_original.size(); }
    const Bytes& originalBytes() const { return m_original; }
    std::size_t addedSize() const { return m_added.size(); }

    // Lines whose end has no line feed (only the last line of a file) get this one when a
    // line is added after them.
    BytesView lineEnding() const { return m_eol; }

private:
    static constexpr std::uint32_t None = 0xFFFFFFFFu;
    static constexpr std::uint32_t AddedBit = 0x80000000u;

    // Run: the lines of a section not yet looked into (or of the text before the first header),
    // in one piece.
    enum Kind : std::uint8_t { Blank, Comment, Header, Entry_, Run };
    enum Flag : std::uint8_t { Deleted = 1, Indexed = 2, HasEnding = 4 };

    struct Line {
        std::uint32_t off;     // into m_original, or into m_added when AddedBit is set
        std::uint32_t len;     // with the line ending
        std::uint32_t next;    // following line in file order
        std::uint32_t section; // owning section, None before the first header
        std::uint8_t kind;
        std::uint8_t flags;
    };
    struct Section {
        std::uint32_t header;
        std::uint32_t lastEntry; // where a new key goes after; the header while there is none
        bool removed = false;
        bool duplicateKeys = false; // known once its keys are indexed
        bool indexed = false;       // the first section of its name
        bool keysIndexed = false;   // its keys are in the key table
        bool expanded = false;      // its lines are single lines, its lastEntry known
    };
    // The lines in blocks that never move: growing the table copies nothing, and holds no
    // second copy of it at its peak.
    class LineTable {
    public:
        LineTable() = default;
        LineTable(const LineTable& other) { *this = other; }
        LineTable& operator=(const LineTable& other);
        LineTable(LineTable&&) noexcept = default;
        LineTable& operator=(LineTable&&) noexcept = default;

        Line& operator[](std::uint32_t i) { return m_blocks[i >> Shift][i & Mask]; }
        const Line& operator[](std::uint32_t i) const { return m_blocks[i >> Shift][i & Mask]; }
        std::uint32_t size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        Line& back() { return (*this)[m_size - 1]; }
        void push_back(const Line& line);

    private:
        static constexpr unsigned Shift = 10;
        static constexpr std::uint32_t Mask = (1u << Shift) - 1;
        std::vector<std::unique_ptr<Line[]>> m_blocks;
        std::uint32_t m_size = 0;
    };
    struct Slot {
        std::uint32_t id = None;
        std::uint32_t hash = 0;
    };

    BytesView lineBytes(const Line& line) const; // with the line ending
    BytesView lineText(const Line& line) const;  // without the line ending
    // How setValue rewrites an entry line to hold value: what of the old line stays in front,
    // what is added, the new size, and whether the line holds value already.
    struct Rewrite {
        std::size_t keep = 0;
        BytesView sign;
        std::size_t endingSize = 0;
        std::size_t newSize = 0;
        bool unchanged = false;
    };
    Rewrite rewriteOf(const Line& line, BytesView quote, BytesView value) const;
    BytesView lineKey(const Line& line) const;
    BytesView lineValue(const Line& line) const; // raw, before unquoting
    BytesView sectionName(std::uint32_t section) const;

    std::uint32_t findSection(BytesView name, std::uint32_t hash) const;
    // A section's keys are indexed when it is first looked into, so that a large file costs
    // only its line scan until then.
    std::uint32_t findKey(std::uint32_t section, BytesView key, std::uint32_t hash) const;
    void indexKeys(std::uint32_t section) const;
    // Splits a section's run into its lines, once, before its lines are looked at one by one.
    void expand(std::uint32_t section) const;
    void insertSlot(std::vector<Slot>& table, std::uint32_t& count, Slot slot) const;
    void eraseSlot(std::vector<Slot>& table, std::uint32_t& count, std::uint32_t id,
                   std::uint32_t hash) const;
    static void growTable(std::vector<Slot>& table, std::uint32_t count);

    void reserveAdded(std::size_t more);
    std::uint32_t appendLine(std::initializer_list<BytesView> pieces, std::uint32_t after,
                             std::uint8_t kind, std::uint32_t section);
    void deleteLine(std::uint32_t line);

    static std::uint32_t hashName(BytesView name, std::uint32_t seed);

    Bytes m_original;
    Bytes m_added;
    BytesView m_eol; // one of the string literals of the line endings
    // Reads index keys on demand, so the index and the flags it sets are mutable.
    mutable LineTable m_lines;
    mutable std::deque<Section> m_sections; // in blocks: growing it copies nothing
    std::vector<Slot> m_sectionTable;
    mutable std::vector<Slot> m_keyTable;
    std::uint32_t m_sectionCount = 0;
    mutable std::uint32_t m_keyCount = 0;
    std::uint32_t m_head = None;
    mutable std::uint32_t m_tail = None; // moves when the last section's lines are split
    bool m_duplicateSections = false;
};

} // namespace core
