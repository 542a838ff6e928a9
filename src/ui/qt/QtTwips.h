#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>

class QWidget;

namespace ui::qt {

// Twips per pixel of the primary screen (15 at 96 dpi), horizontally and vertically.
double twipsPerPixelX();
double twipsPerPixelY();

int twipsToPixelsX(double twips);
int twipsToPixelsY(double twips);
double pixelsToTwipsX(int pixels);
double pixelsToTwipsY(int pixels);

// A layout table's row (left, top, width, height in twips) as a pixel rectangle.
QRect twipsRect(int left, int top, int width, int height);
QPoint twipsPoint(int x, int y);

// The desktop's work area in pixels: the screen without panels and task bars.
QRect workAreaPixels();

// System colour number n (5 window background, 15 button face, 17 grey text, 20 3-D highlight)
// from the application's palette.
QColor systemColor(int n);

} // namespace ui::qt
