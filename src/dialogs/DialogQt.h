#pragma once

#include "dialogs/DialogBackend.h"

#include <QColor>
#include <QStringList>

namespace platform {

// The real dialogs: Qt's own (non-native, so that they look the same everywhere and tests can
// drive them) file and colour dialogs, and our own font and icon pickers.
class QtDialogBackend : public DialogBackend {
public:
    int getOpenFileName(OpenFileNameRecord& ofn) override;
    int getOpenFileNamePreview(OpenFileNameRecord& ofn) override;
    int chooseColor(ChooseColorRecord& cc) override;
    int chooseFont(ChooseFontRecord& cf) override;
    int pickIconDlg(PickIconRecord& pick) override;
    int logPixelsY(qint32 hwnd) override;
};

// QFileDialog name filters from NUL-separated pairs of description and pattern list. Patterns
// are separated by ';' as the pairs write them; "*.*" stands for every file, with or without
// an extension. An unpaired description at the end is ignored.
QStringList nameFiltersFromPairs(const QString& pairs);

// Windows colour values (red in the low byte) and QColor; the high byte is ignored.
QColor colorFromColorRef(quint32 colorRef);
quint32 colorRefFromColor(const QColor& color);

} // namespace platform
