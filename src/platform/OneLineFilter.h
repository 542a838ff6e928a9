#pragma once

#include <QValidator>

namespace platform {

// A text box whose text is one line: CR, LF and NUL are taken out as they arrive, typed or
// pasted, since a copied line usually brings its line break along and refusing the whole text
// would lose what was typed.
class OneLineFilter : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;

    // Takes CR, LF and NUL out of input, keeping the cursor pos on the same character.
    static void strip(QString& input, int& pos);
};

} // namespace platform
