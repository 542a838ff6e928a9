#include "ui/qt/QtModule.h"
#include "core/CommandLine.h"
#include "core/StartUp.h"
#include "core/StringTable.h"
#include "platform/posix/PosixTextCase.h"
#include "platform/posix/ProcessServices.h"
#include "platform/posix/SettingsLocation.h"
#include "platform/posix/Terminal.h"
#include "platform/x11/Display.h"
#include "ui/qt/QtMessageBox.h"
#include "ui/qt/QtText.h"
#include "ui/qt/QtTray.h"
#include "ui/qt/ToolkitStart.h"
#include "ui/qt/frmMain.h"
#include "ui/qt/modMain.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <memory>

#include "Version.h"

namespace modMain = ui::qt::modMain;
using ui::qt::frmMain;

extern char** environ;

namespace {

// The program's arguments as the one text that the command-line grammar reads.
QString commandLineText(int argc, char** argv) {
    QStringList args;
    for (const core::Text& arg :
         platform::posix::commandLineArguments(argc, argv, platform::posix::ownCodePage()))
        args.append(ui::qt::qtText(arg));
    return args.join(QLatin1Char(' '));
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

// The toolkit, started when the run first needs it: the main window, a message box or, under a
// display, the screens for a stored position. A command-line switch that needs none of them
// never pays for it.
class Toolkit {
public:
    explicit Toolkit(char* program) : m_argv{program, nullptr} {}

    void start() {
        if (m_app)
            return;
        // The toolkit gets no arguments of ours: a profile name must never act as a Qt option.
        m_app = ui::qt::makeApplication(m_argc, m_argv);
        m_app->setApplicationName(QStringLiteral("trelvy"));
        m_app->setApplicationVersion(QString::fromLatin1(version::Full));
        useJapanese(*m_app, m_translator);
    }
    QApplication* app() const { return m_app.get(); }

private:
    int m_argc = 1;
    char* m_argv[2];
    QTranslator m_translator;
    std::unique_ptr<QApplication> m_app;
};

// Real boxes, with the toolkit started for the first of them.
class ToolkitMessageService : public ui::qt::MessageService {
public:
    explicit ToolkitMessageService(Toolkit& toolkit) : m_toolkit(toolkit) {}
    int messageBox(const QString& text, int style) override {
        m_toolkit.start();
        return m_boxes.messageBox(text, style);
    }
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override {
        m_toolkit.start();
        return m_boxes.inputBox(prompt, title, defaultText);
    }

private:
    Toolkit& m_toolkit;
    ui::qt::QtMessageService m_boxes;
};

} // namespace

// The window module's one entry, called by the program once it knows a window or box may be
// needed; the rest of the module stays hidden.
extern "C" __attribute__((visibility("default"))) int trelvyQtMain(int argc, char** argv,
                                                                   void* display) {
    const QString appPath =
        ui::qt::qtPath(platform::posix::executableFolder(argc > 0 ? argv[0] : nullptr));
    const QString commandLine = commandLineText(argc, argv);

    const platform::posix::PosixTextCase textCase;
    const core::CommandLine parsed = core::parseCommandLine(commandLine.toStdU16String(), textCase);
    // The display that the program found is asked no second time.
    const core::Start start = core::decideStart(
        parsed, {[display] {
                     if (!display)
                         return platform::x11::displayAvailable();
                     platform::x11::keepConnection(static_cast<xcb_connection_t*>(display));
                     return true;
                 },
                 [] { return core::toolkitSettingsGiven(environ); }});
    if (start.run == core::Start::Run::NameMissing) {
        platform::posix::writeStandardError(core::strings::Str6004, platform::posix::ownCodePage());
        return 2;
    }
    if (start.run == core::Start::Run::NoDisplay) {
        std::fwrite(core::noDisplayMessage.data(), 1, core::noDisplayMessage.size(), stderr);
        return 1;
    }
    if (start.run == core::Start::Run::NoTray) {
        std::fwrite(core::noTrayMessage.data(), 1, core::noTrayMessage.size(), stderr);
        return 2;
    }

    Toolkit toolkit(argv[0]);
    ui::qt::HeadlessMessageService headless;
    ToolkitMessageService boxes(toolkit);
    if (start.boxes) {
        ui::qt::setMessageService(&boxes);
    } else {
        // A command-line switch needs no window: messages go to standard error.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        ui::qt::setMessageService(&headless);
    }
    modMain::setToolkitStarter([&toolkit] { toolkit.start(); });

    if (start.run == core::Start::Run::Tray) {
        toolkit.start();
        // The toolkit talks to the display with its own connection.
        platform::x11::closeKeptConnection();
        const int status = ui::qt::runTray(appPath, parsed.silent);
        modMain::setToolkitStarter(nullptr);
        ui::qt::setMessageService(nullptr);
        return status;
    }

    const modMain::MainResult result = modMain::Main(commandLine, appPath);
    int exitCode = result.exitCode;
    if (result.runEventLoop) {
        // The toolkit talks to the display with its own connection from here on.
        platform::x11::closeKeptConnection();
        QObject::connect(modMain::mainForm(), &frmMain::unloaded, toolkit.app(),
                         &QCoreApplication::quit, Qt::QueuedConnection);
        exitCode = QApplication::exec();
    }
    modMain::releaseMainForm();
    modMain::setToolkitStarter(nullptr);
    ui::qt::setMessageService(nullptr);
    platform::x11::closeKeptConnection();
    return exitCode;
}
