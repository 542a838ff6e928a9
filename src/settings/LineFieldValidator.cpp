#include "settings/LineFieldValidator.h"

#include "ini/AnsiCodePage.h"
#include "platform/OneLineFilter.h"
#include "resources/StringTable.h"
#include "storage/clsIniFiles.h"

namespace {

// How a text fares in a code page: whether it fits, and its length there.
struct Fit {
    bool holds = true;
    qsizetype bytes = 0;
};

Fit fitOf(const QString& text, const QByteArray& codeset) {
    const std::optional<QByteArray> bytes = platform::encodeAnsi(text, codeset);
    return bytes ? Fit{true, bytes->size()} : Fit{false, 0};
}

} // namespace

LineFieldValidator::LineFieldValidator(QObject* parent, QByteArrayList codesets)
    : QValidator(parent), m_codesets(std::move(codesets)) {}

QValidator::State LineFieldValidator::validate(QString& input, int& pos) const {
    // The box takes the changed text and cursor when the state is not Invalid.
    platform::OneLineFilter::strip(input, pos);

    // A box whose text was already so when it was shown takes every edit (Qt reverts an edit
    // only from an acceptable text), so that the text can be put right.
    for (const QByteArray& codeset : m_codesets) {
        const Fit fit = fitOf(input, codeset);
        if (!fit.holds || fit.bytes > clsIniFiles::MaxValueBytes)
            return Invalid;
    }
    return Acceptable;
}

std::optional<QString> LineFieldValidator::problem(const QString& text,
                                                   const QByteArrayList& codesets,
                                                   const QString& field) {
    for (const QByteArray& codeset : codesets) {
        const Fit fit = fitOf(text, codeset);
        const QString name = QString::fromLatin1(codeset);
        if (!fit.holds)
            return res::Str6006.arg(field, name);
        if (fit.bytes > clsIniFiles::MaxValueBytes)
            return res::Str6007.arg(field, name, QString::number(clsIniFiles::MaxValueBytes));
    }
    return std::nullopt;
}
