#include "settings/PortValidator.h"

#include <limits>

namespace {

// Digits with an optional leading minus sign; anything else is refused outright.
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

QValidator::State PortValidator::validate(QString& input, int&) const {
    if (!wellFormed(input))
        return Invalid;
    if (input.isEmpty() || input == QStringLiteral("-"))
        return Intermediate;
    return inRange(input) ? Acceptable : Invalid;
}

qint32 PortValidator::portValue(const QString& text) {
    if (!wellFormed(text) || !inRange(text))
        return 0;
    return static_cast<qint32>(text.toLongLong());
}
