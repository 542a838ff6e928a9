#include "support/ScriptedMessages.h"

#include <gtest/gtest.h>

ScriptedMessages::ScriptedMessages() {
    ui::qt::setMessageService(this);
}

ScriptedMessages::~ScriptedMessages() {
    ui::qt::setMessageService(nullptr);
    EXPECT_TRUE(m_answers.empty()) << m_answers.size() << " scripted message answers unused";
    EXPECT_TRUE(m_inputs.empty()) << m_inputs.size() << " scripted input answers unused";
}

int ScriptedMessages::messageBox(const QString& text, int style) {
    m_messages.push_back({text, style, {}, {}});
    if (m_answers.empty()) {
        ADD_FAILURE() << "unexpected message box: " << text.toStdString();
        return core::box::defaultAnswer(style);
    }
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

QString ScriptedMessages::inputBox(const QString& prompt, const QString& title,
                                   const QString& defaultText) {
    m_inputBoxes.push_back({prompt, 0, title, defaultText});
    if (m_inputs.empty()) {
        ADD_FAILURE() << "unexpected input box: " << prompt.toStdString();
        return {};
    }
    const QString answer = m_inputs.front();
    m_inputs.pop_front();
    return answer;
}
