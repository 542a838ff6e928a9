#pragma once

#include <QByteArray>
#include <QString>
#include <ostream>

// File contents in failure messages as text, with line ends made visible.
inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << QByteArray(bytes).replace("\r", "\\r").replace("\n", "\\n\n").toStdString()
         << '"';
}

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
