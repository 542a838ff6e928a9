#pragma once

#include "core/CommandLineRun.h"
#include "core/SettingsEdit.h"
#include "core/Text.h"

#include <optional>

// The settings window's messages, built from the string table the same way in both front ends;
// each front end shows them in its own boxes.
namespace core {

// Why a list command refused its name or a new entry; nothing where the command ends without
// a word (no name given, no entry chosen).
std::optional<Text> refusalMessage(const SettingsEdit::ListOutcome& outcome);

// A name or value of profile profileName that Apply cannot store, naming its field.
Text unfitFieldMessage(const SettingsEdit::UnfitField& unfit, TextView profileName);

// A write of trelvy.ini that failed, with its path.
Text notSavedMessage(TextView settingsPath);

// Apply found trelvy.ini changed by another copy (SettingsEdit's ChangedElsewhere): the
// question, with the file's path, and its style. An exclamation with Yes, No and Cancel, Cancel
// the default: Enter alone loses neither copy's edits.
Text changedElsewhereMessage(TextView settingsPath);
inline constexpr int changedElsewhereStyle =
    box::exclamation + box::yesNoCancel + box::thirdDefault;

// What the answer to that question asks for: Yes overwrites the file with this window's list,
// No reads the file again and drops this window's edits, anything else (Cancel, Escape, the
// close box) goes back to the window with nothing done.
enum class ChangedElsewhereChoice { Overwrite, Reload, GoBack };
ChangedElsewhereChoice changedElsewhereChoice(int answer);

} // namespace core
