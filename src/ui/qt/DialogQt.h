#pragma once

#include "ui/qt/InstalledDialogs.h"

#include <QColor>
#include <QStringList>

namespace ui::qt {

// The real dialogs: Qt's own (non-native, so that they look the same everywhere and tests can
// drive them) file and colour dialogs, and our own font and icon pickers.
class QtDialogBackend : public core::DialogBackend {
public:
    int getOpenFileName(core::OpenFileNameRecord& ofn) override;
    int getOpenFileNamePreview(core::OpenFileNameRecord& ofn) override;
    int chooseColor(core::ChooseColorRecord& cc) override;
    int chooseFont(core::ChooseFontRecord& cf) override;
    int pickIconDlg(core::PickIconRecord& pick) override;
    int logPixelsY(core::WindowId hwnd) override;
    // This system answers as the NT family does: its dialogs take Unicode text.
    int getVersionEx(core::OsVersionInfo& info) override;
};

// The text of a record's character buffer, everything before its first NUL, and a buffer
// holding text followed by a NUL.
QString textBeforeNul(core::TextView buffer);
core::Text nulEnded(const QString& text);

// QFileDialog name filters from NUL-separated pairs of description and pattern list. Patterns
// are separated by ';' as the pairs write them; "*.*" stands for every file, with or without
// an extension. An unpaired description at the end is ignored.
QStringList nameFiltersFromPairs(const QString& pairs);

// Windows colour values (red in the low byte) and QColor; the high byte is ignored.
QColor colorFromColorRef(quint32 colorRef);
quint32 colorRefFromColor(const QColor& color);

} // namespace ui::qt
