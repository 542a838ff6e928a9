#include "ui/qt/QtTwips.h"

#include <QApplication>
#include <QPalette>
#include <QScreen>
#include <cmath>

namespace ui::qt {

namespace {

double dpiOr96(qreal dpi) {
    return dpi > 0 ? dpi : 96.0;
}

double logicalDpiX() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? dpiOr96(screen->logicalDotsPerInchX()) : 96.0;
}

double logicalDpiY() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? dpiOr96(screen->logicalDotsPerInchY()) : 96.0;
}

} // namespace

double twipsPerPixelX() {
    return 1440.0 / logicalDpiX();
}
double twipsPerPixelY() {
    return 1440.0 / logicalDpiY();
}

int twipsToPixelsX(double twips) {
    return static_cast<int>(std::lround(twips / twipsPerPixelX()));
}
int twipsToPixelsY(double twips) {
    return static_cast<int>(std::lround(twips / twipsPerPixelY()));
}
double pixelsToTwipsX(int pixels) {
    return pixels * twipsPerPixelX();
}
double pixelsToTwipsY(int pixels) {
    return pixels * twipsPerPixelY();
}

QRect twipsRect(int left, int top, int width, int height) {
    return QRect(twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width),
                 twipsToPixelsY(height));
}

QPoint twipsPoint(int x, int y) {
    return QPoint(twipsToPixelsX(x), twipsToPixelsY(y));
}

QRect workAreaPixels() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QColor systemColor(int n) {
    const QPalette palette = QApplication::palette();
    switch (n) {
    case 5:
        return palette.color(QPalette::Active, QPalette::Base);
    case 15:
        return palette.color(QPalette::Active, QPalette::Button);
    case 17:
        return palette.color(QPalette::Disabled, QPalette::WindowText);
    case 20:
        return palette.color(QPalette::Active, QPalette::Light);
    default:
        return palette.color(QPalette::Active, QPalette::WindowText);
    }
}

} // namespace ui::qt
