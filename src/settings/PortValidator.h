#pragma once

#include <QValidator>

// A port is a whole number in the 32-bit signed range. While typing, an empty box and a lone
// minus sign are allowed; they are stored as 0.
class PortValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;

    // The number a box holding text stands for: 0 for an empty or unfinished entry.
    static qint32 portValue(const QString& text);
};
