#pragma once

#include <QIcon>

namespace ui::qt {

// The program's icon, from the pictures compiled into the front end's library.
QIcon programIcon();

} // namespace ui::qt
