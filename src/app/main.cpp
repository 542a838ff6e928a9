#include "app/ShellOptions.h"
#include "app/frmMain.h"
#include "app/modMain.h"
#include "platform/MessageBox.h"
#include "platform/Terminal.h"
#include "platform/x11/Display.h"
#include "storage/SettingsLocation.h"
#include "storage/modGlobal.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

#include "Version.h"

namespace {

// The program's arguments as the one text that the command-line grammar reads.
QString commandLineText(int argc, char** argv) {
    return platform::commandLineArguments(argc, argv).join(QLatin1Char(' '));
}

bool requestsSwitch(const QString& commandLine) {
    QString copy = commandLine;
    modMain::ParseCommandLine(copy);
    const bool requested = !modGlobal::ProfileArg.isEmpty();
    modGlobal::Reset();
    return requested;
}

void useJapanese(QApplication& app, QTranslator& translator) {
    // Qt's own dialogs (file, colour, font) speak the program's language.
    if (translator.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&translator);
    // The first family the system has wins; naming them costs nothing until text is drawn,
    // so a command-line switch never pays for the font lookup.
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"),
                      QStringLiteral("IPAGothic"), font.family()});
    font.setPointSize(9);
    QApplication::setFont(font);
}

} // namespace

int main(int argc, char** argv) {
    const QString commandLine = commandLineText(argc, argv);

    // Options for shells and scripts print and end without the window system.
    if (const auto option = shellOptions::parse(commandLine)) {
        int coreArgc = 1;
        QCoreApplication core(coreArgc, argv);
        return shellOptions::run(*option, SettingsFilePath(QCoreApplication::applicationDirPath()));
    }

    platform::HeadlessMessageService headless;
    if (!platform::displayAvailable()) {
        if (!requestsSwitch(commandLine)) {
            std::fputs("trelvy: no display found; without /p the program needs a window system.\n",
                       stderr);
            return 1;
        }
        // A command-line switch needs no window: messages go to standard error.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        platform::setMessageService(&headless);
    }

    // The toolkit gets no arguments of ours: a profile name must never act as a Qt option.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    app.setApplicationName(QStringLiteral("trelvy"));
    app.setApplicationVersion(QString::fromLatin1(version::Full));
    QTranslator translator;
    useJapanese(app, translator);

    const modMain::MainResult result = modMain::Main(commandLine);
    int exitCode = result.exitCode;
    if (result.runEventLoop) {
        QObject::connect(modMain::MainForm(), &frmMain::unloaded, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        exitCode = app.exec();
    }
    modMain::ReleaseMainForm();
    platform::setMessageService(nullptr);
    return exitCode;
}
