#include "platform/OneLineFilter.h"

#include "core/SettingsEdit.h"

namespace platform {

void OneLineFilter::strip(QString& input, int& pos) {
    core::Text text = input.toStdU16String();
    std::size_t cursor = static_cast<std::size_t>(pos);
    core::stripLineBreaks(text, cursor);
    input = QString::fromStdU16String(text);
    pos = static_cast<int>(cursor);
}

QValidator::State OneLineFilter::validate(QString& input, int& pos) const {
    // The box takes the changed text and cursor when the state is not Invalid.
    strip(input, pos);
    return Acceptable;
}

} // namespace platform
