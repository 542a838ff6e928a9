#include "ui/qt/QtMessageBox.h"
#include "ui/qt/OneLineFilter.h"

#include "core/CommandLineRun.h"
#include "core/SettingsEdit.h"
#include "core/StringTable.h"
#include "platform/posix/ProcessServices.h"
#include "platform/posix/Terminal.h"
#include "ui/qt/QtText.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace ui::qt {

namespace {

MessageService* g_service = nullptr;

// Windows labels the buttons the same whatever the user's locale; so do we.
QString buttonLabel(int answer) {
    switch (answer) {
    case vbCancel:
        return QStringLiteral("キャンセル");
    case vbYes:
        return QStringLiteral("はい");
    case vbNo:
        return QStringLiteral("いいえ");
    default:
        return QStringLiteral("OK");
    }
}

QWidget* ownerWindow() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

} // namespace

int QtMessageService::messageBox(const QString& text, int style) {
    QMessageBox box(ownerWindow());
    box.setWindowTitle(ui::qt::qtText(core::strings::Str4005));
    // Names and paths are shown as they are: "<b>" in a profile name is no markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (style & core::box::iconMask) {
    case vbCritical:
        box.setIcon(QMessageBox::Critical);
        break;
    case vbQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case vbExclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case vbInformation:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    const std::vector<int> choices = core::box::answers(style);
    const int defaultChoice = core::box::defaultAnswer(style);
    QList<QPushButton*> buttons;
    for (const int answer : choices) {
        const auto role =
            answer == vbYes || answer == vbOK ? QMessageBox::AcceptRole : QMessageBox::RejectRole;
        buttons.append(box.addButton(buttonLabel(answer), role));
        if (answer == defaultChoice)
            box.setDefaultButton(buttons.last());
    }
    // Escape and the close box answer Cancel where there is one, else No, else OK: never the
    // answer that changes something.
    box.setEscapeButton(buttons.size() == 1 ? buttons[0] : buttons.last());
    box.exec();
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        if (box.clickedButton() == buttons[i])
            return choices[std::size_t(i)];
    }
    return choices.back();
}

QString QtMessageService::inputBox(const QString& prompt, const QString& title,
                                   const QString& defaultText) {
    QInputDialog dialog(ownerWindow());
    dialog.setWindowTitle(title.isEmpty() ? ui::qt::qtText(core::strings::Str4005) : title);
    dialog.setLabelText(prompt);
    // The dialog offers no text format of its own; its one label is the prompt. That label is
    // the field's buddy, so a lone "&" would turn into an access key: doubled, it shows as is.
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
        label->setText(QString(prompt).replace(QLatin1Char('&'), QStringLiteral("&&")));
    }
    dialog.setTextValue(defaultText);
    // What the box asks for is a profile's name: one line of trelvy.ini, in its code page.
    if (auto* field = dialog.findChild<QLineEdit*>()) {
        field->setValidator(new OneLineFilter(field, [](core::TextView text, std::size_t& cursor) {
            return core::lineInput(text, cursor, {&platform::posix::ownCodePage()});
        }));
    }
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("キャンセル"));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.textValue();
}

int HeadlessMessageService::messageBox(const QString& text, int style) {
    const core::Text line = core::messageLine(coreText(text));
    platform::posix::writeStandardError(line, platform::posix::ownCodePage());
    return core::box::defaultAnswer(style);
}

QString HeadlessMessageService::inputBox(const QString&, const QString&, const QString&) {
    return {};
}

void setMessageService(MessageService* service) {
    g_service = service;
}

MessageService& messageService() {
    static QtMessageService qtService;
    return g_service ? *g_service : qtService;
}

int MsgBox(const QString& text, int style) {
    return messageService().messageBox(text, style);
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    return messageService().inputBox(prompt, title, defaultText);
}

} // namespace ui::qt
