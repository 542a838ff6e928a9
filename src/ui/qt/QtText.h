#pragma once

#include "core/Text.h"

#include <QFile>
#include <QString>

// Where the core's text meets the widgets: the core holds UTF-16 as Qt does, and paths as the
// system's bytes, which Qt reads as UTF-8.
namespace ui::qt {

inline QString qtText(core::TextView text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline core::Text coreText(const QString& text) {
    return text.toStdU16String();
}

inline QString qtPath(const core::Path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

inline core::Path corePath(const QString& path) {
    return core::Path(QFile::encodeName(path).toStdString());
}

} // namespace ui::qt
