#include "ui/qt/DialogOwner.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace ui::qt {

namespace {

const char* const kHandleProperty = "trelvyWindowHandle";

QHash<qint32, QPointer<QWidget>>& registry() {
    static QHash<qint32, QPointer<QWidget>> handles;
    return handles;
}

} // namespace

qint32 windowHandle(QWidget* widget) {
    if (!widget)
        return 0;
    QWidget* window = widget->window();
    const QVariant known = window->property(kHandleProperty);
    if (known.isValid())
        return known.toInt();
    // Handles start high so that they do not look like small integers a caller typed in.
    static qint32 next = 0x10000;
    const qint32 handle = next++;
    window->setProperty(kHandleProperty, handle);
    auto& handles = registry();
    // Forget windows that are gone, so the table does not grow with every window ever shown.
    for (auto it = handles.begin(); it != handles.end();) {
        it = it.value().isNull() ? handles.erase(it) : std::next(it);
    }
    handles.insert(handle, window);
    return handle;
}

QWidget* widgetForHandle(qint32 handle) {
    if (handle == 0)
        return nullptr;
    const auto it = registry().constFind(handle);
    if (it != registry().constEnd())
        return it.value().data();
    return QWidget::find(static_cast<WId>(static_cast<quint32>(handle)));
}

} // namespace ui::qt
