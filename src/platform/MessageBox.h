#pragma once

#include <QString>

namespace platform {

// Message box styles: an icon, a button set and optionally the second button as default.
enum MsgStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton2 = 256,
};

// Answers.
enum MsgAnswer : int { vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7 };

// The button that a style makes the default, and so the answer of Enter or of a headless run.
int defaultAnswer(int style);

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

} // namespace platform
