#pragma once

#include "core/CodePage.h"
#include "core/IniStore.h"
#include "core/ProfileList.h"
#include "core/ProfileStore.h"
#include "core/ProxyKeys.h"
#include "core/Text.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace core {

// The most profiles the list serves (indices 0 to maxProfileIndex).
inline constexpr int maxProfiles = maxProfileIndex + 1;

// A profile as the settings window shows it: its name and its seven values as text, in the
// order of proxyKeys. A flag reads "0" when cleared; a port is its decimal number.
struct ProfileFields {
    Text name;
    std::array<Text, proxyKeys.size()> values;

    bool operator==(const ProfileFields&) const = default;
};

// Why a text cannot go into a file's line: a character that a code page cannot hold, or more
// bytes there than a read returns (IniView::maxValueBytes).
struct FieldProblem {
    enum class Kind { Unfit, TooLong };
    Kind kind = Kind::Unfit;
    // The code page, as CodePage::name spells it.
    std::string codePage;

    bool operator==(const FieldProblem&) const = default;
};

// The first of codePages (in order; a null entry is skipped) that cannot hold text.
std::optional<FieldProblem> fieldProblem(TextView text,
                                         std::initializer_list<const CodePage*> codePages);

// Whether a flag's text stands for a ticked box.
bool flagSet(TextView flag);

// The number a port box holding text stands for: 0 for an empty or unfinished entry. A value
// shown from the file and left alone keeps its number, whatever its range.
std::int32_t portValue(TextView text);

// A port box's text as typed, put in the form the box keeps: blanks around the number and
// leading zeros dropped, full-width digits as plain ones. Nothing when the text is no port
// (not digits, or above 65535); cursor, an index in text, moves with the digits kept.
std::optional<Text> portInput(TextView text, std::size_t& cursor);

// CR, LF and NUL taken out of a one-line field's text, as they arrive typed or pasted; cursor
// moves with the characters kept.
void stripLineBreaks(Text& text, std::size_t& cursor);

// What a one-line box whose text goes into codePages takes when an edit, typed or pasted, makes
// its text text: the text without CR, LF and NUL (a copied line brings its line break along;
// cursor moves with the characters kept), or nothing when the rest cannot be stored there
// (fieldProblem: a character that one of them cannot hold, or more bytes than a read returns).
// A box refuses such an edit and keeps what it held, so that nothing typed is lost later.
std::optional<Text> lineInput(TextView text, std::size_t& cursor,
                              std::initializer_list<const CodePage*> codePages);

// What the settings window decides, apart from how it shows it: the working copy of the profile
// list, the chosen entry, the list commands and their refusals, whether Apply is enabled, and
// what Apply saves. List commands change only this copy; Apply writes it all in one write.
//
// Several copies of the program may edit one trelvy.ini. Apply saves only over the file this
// window read its working copy from: when another copy has written it since, Apply writes
// nothing and says so, and the window asks whether to overwrite (allowOverwrite, then Apply
// again) or to read the file again (reload).
class SettingsEdit {
public:
    // The list as the main window shows it (names), with entry current chosen (the first when
    // current is out of range; none when the list is empty). Each entry takes the values of
    // the stored profile at its index, or the defaults when the file has none there. The file
    // counts as read when stored was loaded, if it listed these names (or none) then;
    // otherwise the first Apply finds it changed. settingsCodePage is trelvy.ini's;
    // wwwcCodePage is what a switch writes wwwc.ini in. Both must outlive the edit.
    SettingsEdit(std::vector<Text> names, const ProfileStore& stored, int current,
                 const CodePage& settingsCodePage, const CodePage& wwwcCodePage);

    const std::vector<ProfileFields>& profiles() const { return m_profiles; }
    // The code page trelvy.ini is read and written in.
    const CodePage& settingsCodePage() const { return *m_settingsCodePage; }
    // The code page WWWC reads wwwc.ini in, which a switch writes.
    const CodePage& wwwcCodePage() const { return *m_wwwcCodePage; }
    int size() const { return static_cast<int>(m_profiles.size()); }
    // The chosen entry, -1 when the list is empty.
    int current() const { return m_current; }
    void select(int index);

    // The fields of the chosen entry, as the window's boxes hold them: a flag "1" or "0", the
    // port as typed (stored as portValue). Nothing happens without a chosen entry.
    void storeFields(const std::array<Text, proxyKeys.size()>& values);

    bool applyEnabled() const { return m_applyEnabled; }
    // A field was edited by the user.
    void edited() { m_applyEnabled = true; }

    // Why a list command did nothing. Blank: no name was given (the input box was cancelled);
    // LineBreak: CR, LF or NUL in the name; Unfit, TooLong: trelvy.ini's code page cannot
    // store it (problem says how); TooMany: the list is full; NoEntry: nothing is chosen.
    enum class Refusal { None, Blank, LineBreak, Unfit, TooLong, TooMany, NoEntry };
    struct ListOutcome {
        Refusal refusal = Refusal::None;
        std::optional<FieldProblem> problem;
    };

    // Whether the list has room for one more profile.
    bool canAdd() const { return size() < maxProfiles; }
    // A new profile at the end, with every value at its default, becomes the chosen entry.
    ListOutcome add(Text name);
    // The chosen entry's new name.
    ListOutcome rename(Text name);
    // The chosen entry goes; the first entry is chosen after it, when there is one.
    ListOutcome remove();

    // A name or value of the working copy that cannot be stored: the entry, the field (an index
    // in proxyKeys, -1 for the name) and why. A name is stored in trelvy.ini's code page, a
    // text value in both code pages, since a switch copies it into wwwc.ini.
    struct UnfitField {
        int profile = -1;
        int key = -1;
        FieldProblem problem;

        bool operator==(const UnfitField&) const = default;
    };
    std::optional<UnfitField> unfitField() const;

    // add with values (as the boxes show them, from wwwc.ini say) in place of the defaults,
    // each refused as a typed value would be: when one cannot be stored, nothing is added and
    // unfit names it (at the index the entry would have had).
    ListOutcome add(Text name, const std::array<Text, proxyKeys.size()>& values,
                    std::optional<UnfitField>& unfit);

    // lineInput for the box of a field (an index in proxyKeys) or, with key -1, for the box that
    // asks for a profile's name: each box in the code pages that field is stored in.
    std::optional<Text> fieldInput(int key, TextView text, std::size_t& cursor) const;

    struct ApplyOutcome {
        // ChangedElsewhere: another writer changed the file since this window read it.
        enum class Status { Saved, UnfitValue, NotWritten, ChangedElsewhere };
        Status status = Status::NotWritten;
        std::optional<UnfitField> unfit; // UnfitValue
        std::error_code reason;          // NotWritten: the system's reason, when it gave one
    };
    // Saves the whole list to settingsPath in one write (ProfileStore::save), removing the
    // names and sections left above the new last index, the file's own list included. The
    // file is compared with what this window read under the save's lock: changed, nothing is
    // written. Apply is disabled when it was saved and stays enabled otherwise; with an unfit
    // value nothing is written.
    ApplyOutcome apply(IniStore& store, const Path& settingsPath);

    // The answers to ChangedElsewhere. allowOverwrite: the file as that Apply found it may be
    // overwritten, so the next Apply saves over it (unless it has changed again). reload: the
    // working copy is read again from the file, this window's edits dropped, the chosen entry
    // kept by its name where the file still has it (else the first); Apply is then disabled.
    void allowOverwrite();
    void reload(IniStore& store, const Path& settingsPath);

    // The "..." chooser's path of wwwc.ini, written to the settings file at once. A write of
    // this window is no other copy's change: the next Apply still saves over the file, unless
    // another copy had written it before this write.
    bool storeWwwcIniPath(IniStore& store, const Path& settingsPath, BytesView path);

private:
    ListOutcome checkName(const Text& name) const;
    // A name goes into trelvy.ini alone; a switch copies a text value into wwwc.ini too (the
    // same code page twice is asked once).
    const CodePage* wwwcCodePageOf(int key) const;
    // The working copy as trelvy.ini stores it; nothing when a value does not fit.
    std::optional<ProfileStore> toStore() const;

    std::vector<ProfileFields> m_profiles;
    int m_current = -1;
    bool m_applyEnabled = false;
    // The highest index the file may still hold a name or section for: what it listed when
    // the window opened, or what the last save left.
    int m_fileMax = -1;
    // The file's content when this window last read or wrote it: what Apply may save over.
    // Nothing when the working copy does not come from the file as it was.
    std::optional<IniContent> m_base;
    // What the last Apply that found the file changed found there.
    std::optional<IniContent> m_seen;
    const CodePage* m_settingsCodePage;
    const CodePage* m_wwwcCodePage;
};

} // namespace core
