#pragma once

#include "core/Text.h"

#include <QValidator>

#include <cstddef>
#include <functional>
#include <optional>

namespace ui::qt {

// A text box whose text goes into one line of an INI file. CR, LF and NUL cannot be stored
// there, so they are taken out as they arrive, typed or pasted: a copied line usually brings
// its line break along, and "new.example" + LF then pastes as "new.example".
//
// With a rule (core::lineInput, or a field's core::SettingsEdit::fieldInput), an edit whose
// text the rule refuses (a character that the file's code page cannot hold, or text longer than
// a read returns) is undone as it arrives. A text that was already so when it was shown may
// still be edited (Qt undoes an edit only from an acceptable text), so that it can be put right.
class OneLineFilter : public QValidator {
public:
    using Rule = std::function<std::optional<core::Text>(core::TextView text, std::size_t& cursor)>;

    explicit OneLineFilter(QObject* parent, Rule rule = {});
    State validate(QString& input, int& pos) const override;

    // Takes CR, LF and NUL out of input, keeping the cursor pos on the same character.
    static void strip(QString& input, int& pos);

private:
    Rule m_rule;
};

} // namespace ui::qt
