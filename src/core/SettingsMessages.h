#pragma once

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

} // namespace core
