#include "platform/MessageBox.h"
#include "platform/OneLineFilter.h"

#include "core/SettingsEdit.h"
#include "core/StringTable.h"
#include "platform/QtText.h"
#include "platform/posix/ProcessServices.h"
#include "platform/posix/Terminal.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

MessageService* g_service = nullptr;

struct ButtonSpec {
    const char* label;
    int answer;
};

// Windows labels the buttons the same whatever the user's locale; so do we.
QList<ButtonSpec> buttonsOf(int style) {
    switch (style & 0x7) {
    case vbOKCancel:
        return {{"OK", vbOK}, {"キャンセル", vbCancel}};
    case vbYesNoCancel:
        return {{"はい", vbYes}, {"いいえ", vbNo}, {"キャンセル", vbCancel}};
    case vbYesNo:
        return {{"はい", vbYes}, {"いいえ", vbNo}};
    default:
        return {{"OK", vbOK}};
    }
}

int defaultIndex(int style, qsizetype count) {
    const int wanted = (style >> 8) & 0x3;
    return wanted < count ? wanted : 0;
}

QWidget* ownerWindow() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

} // namespace

int defaultAnswer(int style) {
    const auto buttons = buttonsOf(style);
    return buttons[defaultIndex(style, buttons.size())].answer;
}

int QtMessageService::messageBox(const QString& text, int style) {
    QMessageBox box(ownerWindow());
    box.setWindowTitle(platform::qtText(core::strings::Str4005));
    // Names and paths are shown as they are: "<b>" in a profile name is no markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (style & 0x70) {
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
    const auto choices = buttonsOf(style);
    QList<QPushButton*> buttons;
    for (const auto& choice : choices) {
        const auto role = choice.answer == vbYes || choice.answer == vbOK ? QMessageBox::AcceptRole
                                                                          : QMessageBox::RejectRole;
        buttons.append(box.addButton(QString::fromUtf8(choice.label), role));
    }
    box.setDefaultButton(buttons[defaultIndex(style, choices.size())]);
    // Escape and the close box answer Cancel where there is one, else No, else OK: never the
    // answer that changes something.
    box.setEscapeButton(buttons.size() == 1 ? buttons[0] : buttons.last());
    box.exec();
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        if (box.clickedButton() == buttons[i])
            return choices[i].answer;
    }
    return choices.last().answer;
}

QString QtMessageService::inputBox(const QString& prompt, const QString& title,
                                   const QString& defaultText) {
    QInputDialog dialog(ownerWindow());
    dialog.setWindowTitle(title.isEmpty() ? platform::qtText(core::strings::Str4005) : title);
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
            return core::lineInput(text, cursor, {&posix::ownCodePage()});
        }));
    }
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("キャンセル"));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.textValue();
}

int HeadlessMessageService::messageBox(const QString& text, int style) {
    const QString line =
        platform::qtText(core::strings::Str4005) + QStringLiteral(": ") +
        QString(text).replace(platform::qtText(core::strings::CrLf), QStringLiteral(" "));
    posix::writeStandardError(coreText(line), posix::ownCodePage());
    return defaultAnswer(style);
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

} // namespace platform
