#pragma once

// The one conversion of the design's twips into dialog units, for the .rc templates (windres
// evaluates the arithmetic) and for code. The templates use the 8-point "MS Shell Dlg", whose
// base units at 96 dpi are 6 x 13 pixels: a dialog unit is 1.5 pixels (22.5 twips) across and
// 1.625 pixels (24.375 twips) down. The system scales dialog units with the font and the DPI, so
// the layout keeps the table's proportions wherever it runs. Rounded to the nearest unit.
#define TWIPS_X(twips) (((twips)*2 + 22) / 45)
#define TWIPS_Y(twips) (((twips)*8 + 97) / 195)
// A layout table's row: left, top, width, height in twips.
#define TWIPS_RECT(left, top, width, height)                                                       \
    TWIPS_X(left), TWIPS_Y(top), TWIPS_X(width), TWIPS_Y(height)
