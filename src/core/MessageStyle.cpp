#include "core/MessageStyle.h"

namespace core::box {

std::vector<int> answers(int style) {
    switch (style & buttonMask) {
    case okCancel:
        return {answerOk, answerCancel};
    case yesNoCancel:
        return {answerYes, answerNo, answerCancel};
    case yesNo:
        return {answerYes, answerNo};
    default:
        return {answerOk};
    }
}

int defaultAnswer(int style) {
    const std::vector<int> buttons = answers(style);
    const std::size_t wanted = static_cast<std::size_t>((style & defaultMask) >> 8);
    return buttons[wanted < buttons.size() ? wanted : 0];
}

} // namespace core::box
