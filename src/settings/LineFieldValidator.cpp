#include "settings/LineFieldValidator.h"

namespace {

bool unstorable(QChar c) {
    return c == u'\r' || c == u'\n' || c == QChar(0);
}

} // namespace

QValidator::State LineFieldValidator::validate(QString& input, int& pos) const {
    // The box takes the changed text and cursor when the state is not Invalid.
    qsizetype kept = 0;
    int cursor = pos;
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (unstorable(input[i])) {
            if (i < pos)
                --cursor;
            continue;
        }
        input[kept++] = input[i];
    }
    input.truncate(kept);
    pos = cursor;
    return Acceptable;
}
