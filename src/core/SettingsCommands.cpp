#include "core/SettingsCommands.h"

#include "core/CommandLineRun.h"
#include "core/SettingsMessages.h"
#include "core/StringTable.h"

#include <utility>

namespace core {

SettingsCommands::SettingsCommands(SettingsEdit& edit, SettingsWindow& window, IniStore& store,
                                   Path settingsPath, Text settingsPathText, Text wwwcIniPath)
    : m_edit(edit), m_window(window), m_store(store), m_settingsPath(std::move(settingsPath)),
      m_settingsPathText(std::move(settingsPathText)), m_wwwcIniPath(std::move(wwwcIniPath)) {}

SettingsCommands::ListChange SettingsCommands::rename() {
    const int index = m_edit.current();
    if (index < 0)
        return {};
    const Text name = m_window.inputBox(strings::Str4001, strings::Str4003,
                                        m_edit.profiles()[static_cast<std::size_t>(index)].name);
    const SettingsEdit::ListOutcome outcome = m_edit.rename(name);
    if (outcome.refusal != SettingsEdit::Refusal::None) {
        // A cancelled box says nothing.
        if (const std::optional<Text> message = refusalMessage(outcome))
            m_window.messageBox(*message, box::exclamation);
        return {};
    }
    return {ListChange::Kind::Renamed, index};
}

SettingsCommands::ListChange SettingsCommands::remove() {
    const int index = m_edit.current();
    if (index < 0)
        return {};
    const Text question =
        m_edit.profiles()[static_cast<std::size_t>(index)].name + Text(strings::Str3003);
    if (m_window.messageBox(question, box::yesNo + box::question + box::secondDefault) !=
        box::answerYes)
        return {};
    m_edit.remove();
    return {ListChange::Kind::Removed, index};
}

SettingsCommands::ListChange SettingsCommands::profileMenuItem(int index) {
    switch (index) {
    case 0:
        return rename();
    case 1:
        return remove();
    case 3:
        return add();
    case 4:
        return addCurrent();
    default:
        return {};
    }
}

SettingsCommands::ListChange SettingsCommands::add() {
    SettingsEdit::ListOutcome outcome{SettingsEdit::Refusal::TooMany, std::nullopt};
    if (m_edit.canAdd()) {
        const Text name = m_window.inputBox(strings::Str4002, strings::Str4004, {});
        if (name.empty())
            return {};
        // The new entry becomes the chosen one: the fields go into the one they show first.
        m_window.storeFields();
        outcome = m_edit.add(name);
    }
    if (outcome.refusal != SettingsEdit::Refusal::None) {
        if (const std::optional<Text> message = refusalMessage(outcome))
            m_window.messageBox(*message, box::exclamation);
        return {};
    }
    return {ListChange::Kind::Added, m_edit.current()};
}

SettingsCommands::ListChange SettingsCommands::addCurrent() {
    // Without the file there is nothing to take in: no name is asked for.
    const CurrentValues current =
        currentValues(m_store, m_wwwcIniPath, m_edit.wwwcCodePage(),
                      [this](TextView stored) { return m_window.findWwwcIni(stored); });
    if (current.status != 0) {
        m_window.messageBox(current.error, box::stop);
        return {};
    }
    SettingsEdit::ListOutcome outcome{SettingsEdit::Refusal::TooMany, std::nullopt};
    std::optional<SettingsEdit::UnfitField> unfit;
    Text name;
    if (m_edit.canAdd()) {
        name = m_window.inputBox(strings::Str4002, strings::Str4004, {});
        if (name.empty())
            return {};
        m_window.storeFields();
        outcome = m_edit.add(name, current.values, unfit);
    }
    if (unfit) {
        m_window.messageBox(unfitFieldMessage(*unfit, name), box::exclamation);
        return {};
    }
    if (outcome.refusal != SettingsEdit::Refusal::None) {
        if (const std::optional<Text> message = refusalMessage(outcome))
            m_window.messageBox(*message, box::exclamation);
        return {};
    }
    return {ListChange::Kind::Added, m_edit.current()};
}

SettingsCommands::Applied SettingsCommands::apply() {
    m_window.storeFields();
    // Nothing is saved that the file could not hold as it is or that a switch would refuse: the
    // profile that holds it is shown, and the message names it.
    if (const std::optional<SettingsEdit::UnfitField> unfit = m_edit.unfitField()) {
        const Text name = m_edit.profiles()[static_cast<std::size_t>(unfit->profile)].name;
        m_window.showEntry(unfit->profile);
        m_window.messageBox(unfitFieldMessage(*unfit, name), box::stop);
        m_edit.edited();
        m_window.showApply();
        return Applied::NotSaved;
    }

    if (m_wwwcIniPath.empty() &&
        m_window.messageBox(strings::SetWwwcPath, box::stop + box::yesNo) == box::answerYes)
        choose();

    using Status = SettingsEdit::ApplyOutcome::Status;
    SettingsEdit::ApplyOutcome outcome = m_edit.apply(m_store, m_settingsPath);
    while (outcome.status == Status::ChangedElsewhere) {
        const int answer =
            m_window.messageBox(changedElsewhereMessage(m_settingsPathText), changedElsewhereStyle);
        switch (changedElsewhereChoice(answer)) {
        case ChangedElsewhereChoice::Overwrite:
            m_edit.allowOverwrite();
            outcome = m_edit.apply(m_store, m_settingsPath);
            continue;
        case ChangedElsewhereChoice::Reload:
            m_edit.reload(m_store, m_settingsPath);
            return Applied::Reloaded;
        case ChangedElsewhereChoice::GoBack:
            m_window.showApply();
            return Applied::NotSaved;
        }
    }
    m_window.showApply();
    if (outcome.status != Status::Saved) {
        reportNotSaved();
        return Applied::NotSaved;
    }
    return Applied::Saved;
}

void SettingsCommands::choose() {
    for (;;) {
        Text chosen = m_window.chooseWwwcIni(m_wwwcIniPath);
        // A dialog that could not be shown leaves its padded buffer, NUL included: no path.
        if (!chosen.empty() && chosen.find(u'\0') == Text::npos) {
            m_wwwcIniPath = m_window.foundWwwcIni(std::move(chosen));
            m_window.showWwwcIniPath(m_wwwcIniPath);
            const std::optional<Bytes> path = m_edit.settingsCodePage().encode(m_wwwcIniPath);
            if (!path || !m_edit.storeWwwcIniPath(m_store, m_settingsPath, *path))
                reportNotSaved();
            return;
        }
        if (m_window.messageBox(strings::SetWwwcPath, box::information + box::yesNo) !=
            box::answerYes)
            return;
    }
}

void SettingsCommands::reportNotSaved() {
    m_window.messageBox(notSavedMessage(m_settingsPathText), box::stop);
}

} // namespace core
