#include "core/SettingsMessages.h"

#include "core/Format.h"
#include "core/IniView.h"
#include "core/StringTable.h"

#include <string>

namespace core {

namespace {

// Why a text cannot be stored: a character that the code page lacks, or too many bytes there.
Text problemMessage(TextView field, const FieldProblem& problem) {
    const Text codePage = asciiText(problem.codePage);
    if (problem.kind == FieldProblem::Kind::Unfit)
        return formatMessage(strings::Str6006, {field, codePage});
    return formatMessage(strings::Str6007,
                         {field, codePage, asciiText(std::to_string(IniView::maxValueBytes))});
}

} // namespace

std::optional<Text> refusalMessage(const SettingsEdit::ListOutcome& outcome) {
    using Refusal = SettingsEdit::Refusal;
    switch (outcome.refusal) {
    case Refusal::LineBreak:
        return Text(strings::NameHasLineBreak);
    case Refusal::Unfit:
    case Refusal::TooLong:
        if (outcome.problem)
            return problemMessage(strings::Str6009, *outcome.problem);
        return std::nullopt;
    case Refusal::TooMany:
        return formatMessage(strings::TooManyProfiles, {asciiText(std::to_string(maxProfiles))});
    case Refusal::None:
    case Refusal::Blank:
    case Refusal::NoEntry:
        break;
    }
    return std::nullopt;
}

Text unfitFieldMessage(const SettingsEdit::UnfitField& unfit, TextView profileName) {
    const Text field =
        unfit.key < 0 ? Text(strings::Str6009)
                      : formatMessage(strings::Str6008,
                                      {profileName, proxyKeys[std::size_t(unfit.key)].caption});
    return problemMessage(field, unfit.problem);
}

Text notSavedMessage(TextView settingsPath) {
    return Text(strings::SettingsNotSaved) + Text(strings::CrLf) + Text(settingsPath);
}

Text changedElsewhereMessage(TextView settingsPath) {
    return Text(strings::SettingsChangedElsewhere) + Text(strings::CrLf) + Text(settingsPath) +
           Text(strings::CrLf) + Text(strings::OverwriteOrReload);
}

ChangedElsewhereChoice changedElsewhereChoice(int answer) {
    switch (answer) {
    case box::answerYes:
        return ChangedElsewhereChoice::Overwrite;
    case box::answerNo:
        return ChangedElsewhereChoice::Reload;
    default:
        return ChangedElsewhereChoice::GoBack;
    }
}

} // namespace core
