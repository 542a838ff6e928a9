#include "ui/qt/OneLineFilter.h"

#include "core/SettingsEdit.h"

#include <utility>

namespace ui::qt {

OneLineFilter::OneLineFilter(QObject* parent, Rule rule)
    : QValidator(parent), m_rule(std::move(rule)) {}

void OneLineFilter::strip(QString& input, int& pos) {
    core::Text text = input.toStdU16String();
    std::size_t cursor = static_cast<std::size_t>(pos);
    core::stripLineBreaks(text, cursor);
    input = QString::fromStdU16String(text);
    pos = static_cast<int>(cursor);
}

QValidator::State OneLineFilter::validate(QString& input, int& pos) const {
    if (!m_rule) {
        strip(input, pos);
        return Acceptable;
    }
    std::size_t cursor = static_cast<std::size_t>(pos);
    const std::optional<core::Text> kept = m_rule(input.toStdU16String(), cursor);
    if (!kept)
        return Invalid;
    // The box takes the changed text and cursor when the state is not Invalid.
    input = QString::fromStdU16String(*kept);
    pos = static_cast<int>(cursor);
    return Acceptable;
}

} // namespace ui::qt
