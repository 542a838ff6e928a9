#pragma once

#include <windows.h>

// Captions laid out for the face they are drawn in. The layouts' widths were made for the
// design's face; a wider one (a Japanese face, a larger DPI) would clip a caption's end.
namespace ui::win32 {

// The width that control's caption needs in its own face: its text, and for a check box the
// box beside it.
int captionWidth(HWND control);

// Widens caption to its text where it needs more room than it has. A box to its right in the
// same row (next, or nullptr) gives that room up from its left edge, keeping its right edge and
// gap pixels between the two. Returns the right edge of the caption, in its parent's pixels.
int fitCaption(HWND caption, HWND next, int gap);

// Moves box's left edge right to left (never left of where it is), keeping its right edge.
void moveLeftEdge(HWND box, int left);

// A control's place in its parent's client pixels.
RECT placeInParent(HWND control);

} // namespace ui::win32
