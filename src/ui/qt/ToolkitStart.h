#pragma once

#include <memory>

class QApplication;

namespace ui::qt {

// Makes the program's one application object (argc and argv must outlive it). Qt would also look
// for its plugins (the window system's, styles, image formats) and for a qt.conf in the program's
// own folder, and load code from there as the user: it does so only when that folder passes the
// rule for what lies beside the program (platform::posix::isTrustedFolder), and never reads a
// qt.conf there. Qt's own folders, and those the user names in QT_PLUGIN_PATH, stay as they are.
std::unique_ptr<QApplication> makeApplication(int& argc, char** argv);

} // namespace ui::qt
