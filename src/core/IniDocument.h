#pragma once

#include "core/Text.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <optional>
#include <unordered_map>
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
// A section of the text as read is only where its header starts: its bytes run to the next
// header. Reads look into those bytes as they are (a large section gets a table of where its
// keys' lines start); the first edit of a section splits it into lines, once, and new lines are
// linked into their order, so an edit costs the same however large the file is. Sections are
// found through a hash table of their numbers, and the keys of a split section through one of
// its own once it holds more than a few. A large file then costs little more memory than its
// bytes.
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

    enum Kind : std::uint8_t { Blank, Comment, Header, Entry_ };
    enum Flag : std::uint8_t { Deleted = 1, HasEnding = 2 };

    struct Line {
        std::uint32_t off;  // into m_original, or into m_added when AddedBit is set
        std::uint32_t len;  // with the line ending
        std::uint32_t next; // following line of its section, None after the last
        std::uint8_t kind;
        std::uint8_t flags;
    };
    enum SectionFlag : std::uint8_t { Removed = 1, FirstOfName = 2 };
    static constexpr std::uint32_t Closed = (1u << 30) - 1; // more than a file can hold
    struct Section {
        std::uint32_t start;              // its header in m_original; None for an added section
        std::uint32_t open : 30 = Closed; // into m_open once it is split into lines
        std::uint32_t flags : 2 = 0;
    };
    // A section split into lines.
    struct Open {
        std::uint32_t header = None;
        std::uint32_t lastEntry =
            None; // where a new key goes after; the header while there is none
        std::uint32_t entries = 0;
        bool duplicateKeys = false;          // known once its keys are in keyTable
        std::vector<std::uint32_t> keyTable; // line numbers; empty while few keys
        std::uint32_t keyCount = 0;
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
        void push_back(const Line& line);

    private:
        static constexpr unsigned Shift = 10;
        static constexpr std::uint32_t Mask = (1u << Shift) - 1;
        std::vector<std::unique_ptr<Line[]>> m_blocks;
        std::uint32_t m_size = 0;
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
    // The original bytes of a section not split into lines, its header included.
    BytesView sectionBytes(std::uint32_t section) const;

    std::uint32_t findSection(BytesView name, std::uint32_t hash) const;
    // Splits a section into its lines, once, before it is edited.
    Open& open(std::uint32_t section) const;
    std::uint32_t findKey(std::uint32_t section, BytesView key) const;
    // Reads look into a section without splitting it: the entry line of that key, or none.
    std::optional<Line> readKey(std::uint32_t section, BytesView key) const;
    // The line of the original text that starts at start, as a section not split holds it.
    Line originalLine(std::size_t start) const;
    // Calls visit with each line after the header, in file order, until it returns true.
    template <typename Visit> void eachLine(std::uint32_t section, Visit visit) const;
    void indexKeys(Open& open) const;
    // Hash tables of numbers (sections, or lines of a section): a slot's hash is taken again
    // from the name it stands for, so that a slot is four bytes.
    template <typename HashOf>
    static void insertSlot(std::vector<std::uint32_t>& table, std::uint32_t& count,
                           std::uint32_t id, std::uint32_t hash, HashOf hashOf);
    template <typename HashOf>
    static void eraseSlot(std::vector<std::uint32_t>& table, std::uint32_t& count, std::uint32_t id,
                          std::uint32_t hash, HashOf hashOf);
    std::uint32_t sectionHash(std::uint32_t section) const;
    std::uint32_t keyHash(std::uint32_t line) const;

    void reserveAdded(std::size_t more);
    std::uint32_t appendLine(std::initializer_list<BytesView> pieces, std::uint32_t after,
                             std::uint8_t kind);
    void deleteLine(Open& open, std::uint32_t line);

    static std::uint32_t hashName(BytesView name);

    Bytes m_original;
    Bytes m_added;
    BytesView m_eol; // one of the string literals of the line endings
    // Reads split sections and index keys on demand, so these are mutable.
    mutable LineTable m_lines;
    mutable std::deque<Section> m_sections; // in blocks: growing it copies nothing
    mutable std::deque<Open> m_open;
    // Key tables of large sections that reads looked into without splitting them: line starts
    // in m_original.
    mutable std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> m_readTables;
    std::vector<std::uint32_t> m_sectionTable;
    std::uint32_t m_sectionCount = 0;
    std::uint32_t m_originalSections = 0; // the sections of the text as read come first
    bool m_duplicateSections = false;
};

} // namespace core
