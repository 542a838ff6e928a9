#pragma once

#include <QValidator>

// A text box whose text goes into one line of an INI file. CR, LF and NUL cannot be stored
// there, so they are taken out as they arrive, typed or pasted: a copied line usually brings
// its line break along, and "new.example" + LF then pastes as "new.example". Every other
// character is kept.
class LineFieldValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};
