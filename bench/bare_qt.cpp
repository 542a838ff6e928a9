// The floor for whole-process measurements: a Qt Widgets program that only creates its
// application object and exits.
#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return 0;
}
