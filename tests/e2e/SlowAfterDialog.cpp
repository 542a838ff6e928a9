// A program that goes on working after its dialog has closed, for the test of the driver: it
// shows a message box over its window and, once the box is answered, takes half a second
// before it writes the file named on its command line, as a busy program takes its time.
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString done = QString::fromLocal8Bit(argv[1]);
    QWidget window;
    window.setWindowTitle(QStringLiteral("slow"));
    window.resize(200, 100);
    window.show();
    QTimer::singleShot(0, &window, [&] {
        QMessageBox::information(&window, QStringLiteral("box"), QStringLiteral("answer me"));
        QThread::msleep(500);
        QFile file(done);
        file.open(QIODevice::WriteOnly);
    });
    return app.exec();
}
