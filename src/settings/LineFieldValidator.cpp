#include "settings/LineFieldValidator.h"

#include "core/SettingsEdit.h"
#include "ini/AnsiCodePage.h"
#include "platform/OneLineFilter.h"

LineFieldValidator::LineFieldValidator(QObject* parent, QByteArrayList codesets)
    : QValidator(parent), m_codesets(std::move(codesets)) {}

QValidator::State LineFieldValidator::validate(QString& input, int& pos) const {
    // The box takes the changed text and cursor when the state is not Invalid.
    platform::OneLineFilter::strip(input, pos);

    // A box whose text was already so when it was shown takes every edit (Qt reverts an edit
    // only from an acceptable text), so that the text can be put right.
    const core::Text text = input.toStdU16String();
    for (const QByteArray& codeset : m_codesets) {
        if (core::fieldProblem(text, {&platform::codePageOf(codeset)}))
            return Invalid;
    }
    return Acceptable;
}
