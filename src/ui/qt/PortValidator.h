#pragma once

#include <QValidator>

namespace ui::qt {

// A port is a TCP port: a whole number from 0 to 65535. While typing, an empty box is allowed;
// it is stored as 0 (core::portValue). Text arrives as a user means it: blanks and line breaks
// around the number, full-width digits (as a Japanese input method types them) and leading
// zeros are taken as the plain number (core::portInput).
class PortValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

} // namespace ui::qt
