#pragma once

#include "core/MessageStyle.h"

#include <QString>

namespace ui::qt {

// The core's message box styles and answers under the names the Qt windows use.
enum MsgStyle : int {
    vbOKOnly = core::box::ok,
    vbOKCancel = core::box::okCancel,
    vbYesNoCancel = core::box::yesNoCancel,
    vbYesNo = core::box::yesNo,
    vbCritical = core::box::stop,
    vbQuestion = core::box::question,
    vbExclamation = core::box::exclamation,
    vbInformation = core::box::information,
    vbDefaultButton2 = core::box::secondDefault,
};

enum MsgAnswer : int {
    vbOK = core::box::answerOk,
    vbCancel = core::box::answerCancel,
    vbYes = core::box::answerYes,
    vbNo = core::box::answerNo,
};

// Every box the program shows goes through one of these, so that tests can answer in advance.
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual int messageBox(const QString& text, int style) = 0;
    // The text in the field on OK, the empty text on Cancel.
    virtual QString inputBox(const QString& prompt, const QString& title,
                             const QString& defaultText) = 0;
};

// Real Qt boxes with the application title and Japanese button texts.
class QtMessageService : public MessageService {
public:
    int messageBox(const QString& text, int style) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
};

// No display: messages go to standard error and the default button answers.
class HeadlessMessageService : public MessageService {
public:
    int messageBox(const QString& text, int style) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
};

// Replaces the service in use (not owned); nullptr goes back to the real Qt boxes.
void setMessageService(MessageService* service);
MessageService& messageService();

int MsgBox(const QString& text, int style = vbOKOnly);
QString InputBox(const QString& prompt, const QString& title, const QString& defaultText = {});

} // namespace ui::qt
