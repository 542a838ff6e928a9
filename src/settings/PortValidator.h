#pragma once

#include <QValidator>

// A port is a TCP port: a whole number from 0 to 65535. While typing, an empty box is allowed;
// it is stored as 0. Text arrives as a user means it: blanks and line breaks around the
// number, full-width digits (as a Japanese input method types them) and leading zeros are
// taken as the plain number.
class PortValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;

    // The number a box holding text stands for: 0 for an empty or unfinished entry. A value
    // shown from the file and left alone keeps its number, whatever its range.
    static qint32 portValue(const QString& text);
};
