#include "ui/qt/PortValidator.h"

#include "core/SettingsEdit.h"

namespace ui::qt {

QValidator::State PortValidator::validate(QString& input, int& pos) const {
    // The box takes the changed text and cursor when the state is not Invalid.
    std::size_t cursor = static_cast<std::size_t>(pos);
    const std::optional<core::Text> kept = core::portInput(input.toStdU16String(), cursor);
    if (!kept)
        return Invalid;
    input = QString::fromStdU16String(*kept);
    pos = static_cast<int>(cursor);
    return kept->empty() ? Intermediate : Acceptable;
}

} // namespace ui::qt
