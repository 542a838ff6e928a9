#include "settings/PortValidator.h"

#include <QList>

#include <algorithm>
#include <limits>

namespace {

constexpr int kHighestPort = 65535;

// Digits with an optional leading minus sign, as a stored value is shown.
bool wellFormed(const QString& text) {
    const qsizetype start = text.startsWith(u'-') ? 1 : 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    }
    return true;
}

bool inRange(const QString& text) {
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    return ok && value >= std::numeric_limits<qint32>::min() &&
           value <= std::numeric_limits<qint32>::max();
}

} // namespace

QValidator::State PortValidator::validate(QString& input, int& pos) const {
    // The box takes the changed text and cursor when the state is not Invalid. Each digit kept
    // remembers where it stood, so that the cursor stays after what was typed.
    QString digits;
    QList<qsizetype> from;
    qsizetype end = input.size();
    while (end > 0 && input[end - 1].isSpace())
        --end;
    for (qsizetype i = 0; i < end; ++i) {
        QChar c = input[i];
        if (c >= u'\uFF10' && c <= u'\uFF19') // full-width 0 to 9
            c = QChar(u'0' + (c.unicode() - 0xFF10));
        if (digits.isEmpty() && c.isSpace())
            continue;
        if (c < u'0' || c > u'9')
            return Invalid;
        if (digits == QStringLiteral("0")) {
            digits.clear();
            from.clear();
        }
        digits += c;
        from.append(i);
    }
    if (digits.size() > 5 || digits.toInt() > kHighestPort)
        return Invalid;
    input = digits;
    pos = static_cast<int>(
        std::count_if(from.cbegin(), from.cend(), [&](qsizetype i) { return i < pos; }));
    return digits.isEmpty() ? Intermediate : Acceptable;
}

qint32 PortValidator::portValue(const QString& text) {
    if (!wellFormed(text) || !inRange(text))
        return 0;
    return static_cast<qint32>(text.toLongLong());
}
