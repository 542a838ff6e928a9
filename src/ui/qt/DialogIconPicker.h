#pragma once

#include "ui/qt/InstalledDialogs.h"

#include <QImage>
#include <QList>

namespace ui::qt {

// The icons stored in a file, by index: every image of an .ico file, the one picture of any
// other picture file (the first frame of an animation). An image that cannot be decoded keeps
// its place as a null image so the indices stay those of the file. Empty when the file holds no
// picture.
QList<QImage> iconsInFile(const QString& path);

// Our own icon picker: a path with a browse button and the file's icons. Starts on the record's
// path and index; on OK writes the path and the chosen index back and returns 1, else 0.
int runIconPicker(core::PickIconRecord& pick);

} // namespace ui::qt
