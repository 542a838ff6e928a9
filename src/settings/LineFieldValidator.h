#pragma once

#include <QByteArrayList>
#include <QValidator>

// A text box whose text goes into one line of an INI file. CR, LF and NUL cannot be stored
// there, so they are taken out as they arrive, typed or pasted: a copied line usually brings
// its line break along, and "new.example" + LF then pastes as "new.example".
//
// The text is also stored in code pages (trelvy.ini's, and for what a switch copies, WWWC's):
// a character that one of them cannot hold is refused as it arrives, and so is text longer
// than a read returns (core::fieldProblem). A text that was already so when it was shown may
// still be edited, so that it can be put right.
class LineFieldValidator : public QValidator {
    Q_OBJECT
public:
    explicit LineFieldValidator(QObject* parent, QByteArrayList codesets = {});
    State validate(QString& input, int& pos) const override;

private:
    QByteArrayList m_codesets;
};
