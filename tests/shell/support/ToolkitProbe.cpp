// Makes the application object as the window module does, prints the folders that Qt looks for
// plugins in, one a line, and reads an image of no known format, for which Qt loads every
// image-format plugin that it finds.
#include "ui/qt/ToolkitStart.h"

#include <QApplication>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
    const auto application = ui::qt::makeApplication(argc, argv);
    for (const QString& folder : QCoreApplication::libraryPaths())
        std::printf("%s\n", qPrintable(folder));
    return QImage::fromData(QByteArray("not an image")).isNull() ? 0 : 1;
}
