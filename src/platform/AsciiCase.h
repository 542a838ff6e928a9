#pragma once

#include <QByteArrayView>
#include <QStringView>

namespace platform {

// Equal when only the case of the letters A-Z differs, as Windows matches file names and Wine
// executable names here; every other character must match exactly.
bool equalsIgnoringAsciiCase(QStringView a, QStringView b);
bool equalsIgnoringAsciiCase(QByteArrayView a, QByteArrayView b);

} // namespace platform
