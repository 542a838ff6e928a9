#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <initializer_list>
#include <optional>
#include <vector>

namespace platform {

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
// into the line order, so an edit costs the same however large the file is.
class IniDocument {
public:
    enum class Edit { Changed, Unchanged, Refused };

    struct Entry {
        QByteArray key;
        std::optional<QByteArray> value; // none for a line without "="
    };

    IniDocument();
    explicit IniDocument(const QByteArray& bytes);

    // The value as read (trimmed, one pair of quotes removed), or none when the section or
    // key is absent. An entry without "=" reads as an empty value.
    std::optional<QByteArray> value(QByteArrayView section, QByteArrayView key) const;
    // Section names in file order, each once (the first spelling wins).
    QList<QByteArray> sectionNames() const;
    // Every entry line of the first section of that name, in file order.
    QList<Entry> sectionEntries(QByteArrayView section) const;

    Edit setValue(QByteArrayView section, QByteArrayView key, QByteArrayView value);
    // Removes every entry of that key in the section, so that the key is really gone.
    Edit removeKey(QByteArrayView section, QByteArrayView key);
    // Removes every section of that name with all its lines.
    Edit removeSection(QByteArrayView section);

    // Whether a name or value can be written without changing the file's structure.
    static bool isValidSection(QByteArrayView section);
    static bool isValidKey(QByteArrayView key);
    static bool isValidValue(QByteArrayView value);
    // Whether a value goes inside double quotes to read back unchanged.
    static bool needsQuotes(QByteArrayView value);

    QByteArray toBytes() const;
    // Bytes of the original text and of the lines that edits added.
    qsizetype originalSize() const { return m_original.size(); }
    const QByteArray& originalBytes() const { return m_original; }
    qsizetype addedSize() const { return m_added.size(); }

    // Lines whose end has no line feed (only the last line of a file) get this one when a
    // line is added after them.
    QByteArrayView lineEnding() const { return m_eol; }

private:
    static constexpr quint32 None = 0xFFFFFFFFu;
    static constexpr quint32 AddedBit = 0x80000000u;

    enum Kind : quint8 { Blank, Comment, Header, Entry_ };
    enum Flag : quint8 { Deleted = 1, Indexed = 2, HasEnding = 4 };

    struct Line {
        quint32 off;     // into m_original, or into m_added when AddedBit is set
        quint32 len;     // with the line ending
        quint32 next;    // following line in file order
        quint32 section; // owning section, None before the first header
        quint8 kind;
        quint8 flags;
    };
    struct Section {
        quint32 header;
        quint32 lastEntry; // where a new key goes after; the header while there is none
        bool removed = false;
        bool duplicateKeys = false; // known once its keys are indexed
        bool indexed = false;       // the first section of its name
        bool keysIndexed = false;   // its keys are in the key table
    };
    struct Slot {
        quint32 id = None;
        quint32 hash = 0;
    };

    QByteArrayView lineBytes(const Line& line) const; // with the line ending
    QByteArrayView lineText(const Line& line) const;  // without the line ending
    QByteArrayView lineKey(const Line& line) const;
    QByteArrayView lineValue(const Line& line) const; // raw, before unquoting
    QByteArrayView sectionName(quint32 section) const;

    quint32 findSection(QByteArrayView name, quint32 hash) const;
    // A section's keys are indexed when it is first looked into, so that a large file costs
    // only its line scan until then.
    quint32 findKey(quint32 section, QByteArrayView key, quint32 hash) const;
    void indexKeys(quint32 section) const;
    void insertSlot(std::vector<Slot>& table, quint32& count, Slot slot) const;
    void eraseSlot(std::vector<Slot>& table, quint32& count, quint32 id, quint32 hash) const;
    static void growTable(std::vector<Slot>& table, quint32 count);

    void reserveAdded(qsizetype more);
    quint32 appendLine(std::initializer_list<QByteArrayView> pieces, quint32 after, quint8 kind,
                       quint32 section);
    void deleteLine(quint32 line);

    static quint32 hashName(QByteArrayView name, quint32 seed);

    QByteArray m_original;
    QByteArray m_added;
    QByteArray m_eol;
    // Reads index keys on demand, so the index and the flags it sets are mutable.
    mutable std::vector<Line> m_lines;
    mutable std::vector<Section> m_sections;
    std::vector<Slot> m_sectionTable;
    mutable std::vector<Slot> m_keyTable;
    quint32 m_sectionCount = 0;
    mutable quint32 m_keyCount = 0;
    quint32 m_head = None;
    quint32 m_tail = None;
    bool m_duplicateSections = false;
};

} // namespace platform
