#include "platform/OneLineFilter.h"

namespace platform {

void OneLineFilter::strip(QString& input, int& pos) {
    qsizetype kept = 0;
    int cursor = pos;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const QChar c = input[i];
        if (c == u'\r' || c == u'\n' || c == QChar(0)) {
            if (i < pos)
                --cursor;
            continue;
        }
        input[kept++] = c;
    }
    input.truncate(kept);
    pos = cursor;
}

QValidator::State OneLineFilter::validate(QString& input, int& pos) const {
    // The box takes the changed text and cursor when the state is not Invalid.
    strip(input, pos);
    return Acceptable;
}

} // namespace platform
