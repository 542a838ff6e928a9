#pragma once

#include "core/IniStore.h"
#include "core/SettingsEdit.h"
#include "core/Text.h"

#include <optional>

namespace core {

// What the settings window's commands ask of the window that shows them: its boxes, its file
// dialog, and the moments at which it shows what a command changed before the command goes on.
// Each front end implements it over its own controls.
class SettingsWindow {
public:
    virtual ~SettingsWindow() = default;

    // The input box over the window: prompt, title and the text it starts with. The text on OK,
    // the empty text on a cancel.
    virtual Text inputBox(TextView prompt, TextView title, TextView text) = 0;
    // A message box of style (box::...); the button pressed (box::answer...).
    virtual int messageBox(TextView text, int style) = 0;
    // The open dialog for wwwc.ini, started where path (the one stored now, maybe empty) lies:
    // the file name it left, which is empty or holds a NUL when none was chosen.
    virtual Text chooseWwwcIni(TextView path) = 0;
    // The chosen file as it is to be stored; a system that tells case apart finds the name WWWC
    // would open.
    virtual Text foundWwwcIni(Text chosen) { return chosen; }
    // The file a stored path of wwwc.ini names, found as a switch finds it; nothing when there
    // is none.
    virtual std::optional<Path> findWwwcIni(TextView stored) = 0;

    // The fields shown go into the working copy's chosen entry (SettingsEdit::storeFields).
    virtual void storeFields() = 0;
    // Entry index of the working copy is chosen, and its fields are shown.
    virtual void showEntry(int index) = 0;
    // The chooser's path, now stored.
    virtual void showWwwcIniPath(TextView path) = 0;
    // Apply's button as the working copy has it (SettingsEdit::applyEnabled).
    virtual void showApply() = 0;
};

// The settings window's commands, apart from how they are shown: the profile menu's rename,
// delete and add, Apply (with the question when another copy saved trelvy.ini since), OK and the
// wwwc.ini chooser, over the working copy. Each asks the user through the window, and returns
// what the window must show once it is done.
class SettingsCommands {
public:
    // edit and window must outlive the commands. settingsPath is trelvy.ini, shown in messages
    // as settingsPathText; wwwcIniPath is the path of wwwc.ini that it holds now.
    SettingsCommands(SettingsEdit& edit, SettingsWindow& window, IniStore& store, Path settingsPath,
                     Text settingsPathText, Text wwwcIniPath);

    const Text& wwwcIniPath() const { return m_wwwcIniPath; }

    // What a list command changed in the list: nothing; the name of entry index; entry index
    // gone (the working copy's chosen entry is shown next, or none when the list is empty);
    // entry index new at the end, and chosen.
    struct ListChange {
        enum class Kind { None, Renamed, Removed, Added };
        Kind kind = Kind::None;
        int index = -1;

        bool operator==(const ListChange&) const = default;
    };
    ListChange rename();
    ListChange remove();
    ListChange add();
    // add, the new profile holding WWWC's proxy settings as WWWC reads them (currentValues)
    // in place of the defaults; without wwwc.ini, the switch's message and nothing asked.
    ListChange addCurrent();
    // The profile menu's item by its index (mnuProfileItem): 0 rename, 1 delete, 3 add, 4 add
    // from the current settings; the separator and anything else do nothing.
    ListChange profileMenuItem(int index);

    // What Apply came to: nothing saved (the window stays as it is), saved (the main window
    // takes the new list), or the working copy read again from the file at the user's word (the
    // window shows it anew, and the main window takes its list).
    enum class Applied { NotSaved, Saved, Reloaded };
    Applied apply();
    // Whether OK, which applies, closes the window after Apply came to applied: only what
    // reached the file lets it go, so that the edits can still be saved or dropped.
    static constexpr bool okCloses(Applied applied) { return applied == Applied::Saved; }
    // The "..." chooser, asked again after a cancel until the user says no; a chosen path is
    // stored at once.
    void choose();

private:
    void reportNotSaved();

    SettingsEdit& m_edit;
    SettingsWindow& m_window;
    IniStore& m_store;
    Path m_settingsPath;
    Text m_settingsPathText;
    Text m_wwwcIniPath;
};

} // namespace core
