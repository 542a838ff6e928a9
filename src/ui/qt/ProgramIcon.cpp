#include "ui/qt/ProgramIcon.h"

#include <mutex>

// The pictures sit in a static library that the module links: nothing there refers to them, so
// they are brought in by name, once. (Outside any namespace, as the resource's own function is.)
static void loadPictures() {
    Q_INIT_RESOURCE(resources);
}

namespace ui::qt {

QIcon programIcon() {
    static std::once_flag loaded;
    std::call_once(loaded, loadPictures);
    QIcon icon(QStringLiteral(":/trelvy/trelvy.png"));
    icon.addFile(QStringLiteral(":/trelvy/trelvy-256.png"));
    return icon;
}

} // namespace ui::qt
