#pragma once

#include <QtGlobal>

class QWidget;

namespace ui::qt {

// The 32-bit window handle by which a window is named as the owner of a dialog (clsDialog's
// hWnd). A window gets its handle on first request and keeps it for its lifetime; the handle
// names the widget's top-level window. Native window ids are not used because they need not
// fit 32 bits nor be unique on every platform. 0 for nullptr.
qint32 windowHandle(QWidget* widget);

// The window of a handle from windowHandle(), or nullptr when the handle is 0, unknown or its
// window is gone. A handle that was never given out is tried as a native window id.
QWidget* widgetForHandle(qint32 handle);

} // namespace ui::qt
