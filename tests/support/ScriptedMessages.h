#pragma once

#include "ui/qt/QtMessageBox.h"

#include <QString>
#include <QStringList>
#include <deque>

// Answers message and input boxes from a script. A box that the script did not expect fails
// the test and gets its default answer, so a test never hangs on a box.
class ScriptedMessages : public ui::qt::MessageService {
public:
    struct Shown {
        QString text;
        int style = 0;
        QString title; // input boxes only
        QString defaultText;
    };

    ScriptedMessages();
    ~ScriptedMessages() override;

    void expectMessage(int answer) { m_answers.push_back(answer); }
    void expectInput(const QString& answer) { m_inputs.push_back(answer); }

    int messageBox(const QString& text, int style) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;

    const std::vector<Shown>& messages() const { return m_messages; }
    const std::vector<Shown>& inputs() const { return m_inputBoxes; }

private:
    std::deque<int> m_answers;
    std::deque<QString> m_inputs;
    std::vector<Shown> m_messages;
    std::vector<Shown> m_inputBoxes;
};
