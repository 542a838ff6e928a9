#pragma once

#include <QProxyStyle>

namespace ui::qt {

// Shows every character of a password box as "*", at once and without a glimpse of the last
// key typed.
class PasswordMaskStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
};

} // namespace ui::qt
