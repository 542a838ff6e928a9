#pragma once

#include "ui/qt/InstalledDialogs.h"

#include <QList>

namespace ui::qt {

// The whole point sizes the font dialog offers: every size from min to max (swapped when
// given the wrong way round, never below 1) when the range is limited, else the usual sizes
// from 8 to 72. A limited range too wide to list in full offers the usual sizes inside it and
// its two ends.
QList<int> fontSizesOffered(qint32 nSizeMin, qint32 nSizeMax, bool limited);

// Our own font dialog, since QFontDialog cannot limit its sizes: a family list, a size list and
// the bold, italic, underline and strike-out boxes. Starts on the record's font, writes the
// chosen one back and returns 1, or returns 0 on a cancel.
int runFontPicker(core::ChooseFontRecord& cf, int logPixelsY);

} // namespace ui::qt
