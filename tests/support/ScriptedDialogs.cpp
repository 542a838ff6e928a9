#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

template <typename Answer, typename Record>
int answerFrom(std::deque<Answer>& script, Record& record, const char* dialog) {
    if (script.empty()) {
        ADD_FAILURE() << "unexpected " << dialog << " dialog";
        return 0;
    }
    Answer answer = std::move(script.front());
    script.pop_front();
    return answer(record);
}

} // namespace

ScriptedDialogs::ScriptedDialogs() {
    platform::setDialogBackend(this);
}

ScriptedDialogs::~ScriptedDialogs() {
    platform::setDialogBackend(nullptr);
    EXPECT_TRUE(m_open.empty()) << m_open.size() << " scripted open dialogs not shown";
    EXPECT_TRUE(m_preview.empty()) << m_preview.size() << " scripted preview dialogs not shown";
    EXPECT_TRUE(m_color.empty()) << m_color.size() << " scripted colour dialogs not shown";
    EXPECT_TRUE(m_font.empty()) << m_font.size() << " scripted font dialogs not shown";
    EXPECT_TRUE(m_icon.empty()) << m_icon.size() << " scripted icon pickers not shown";
}

void ScriptedDialogs::expectOpenChoice(const QString& path) {
    expectOpen([path](platform::OpenFileNameRecord& ofn) {
        ofn.lpstrFile = path + QChar(0);
        return 1;
    });
}

void ScriptedDialogs::expectOpenCancel() {
    expectOpen([](platform::OpenFileNameRecord&) { return 0; });
}

void ScriptedDialogs::expectOpenFailure() {
    expectOpen([](platform::OpenFileNameRecord&) -> int {
        throw std::runtime_error("open dialog cannot be shown");
    });
}

void ScriptedDialogs::expectPreviewChoice(const QString& path) {
    expectPreview([path](platform::OpenFileNameRecord& ofn) {
        ofn.lpstrFile = path + QChar(0);
        return 1;
    });
}

void ScriptedDialogs::expectPreviewCancel() {
    expectPreview([](platform::OpenFileNameRecord&) { return 0; });
}

void ScriptedDialogs::expectColorChoice(quint32 rgb) {
    expectColor([rgb](platform::ChooseColorRecord& cc) {
        cc.rgbResult = rgb;
        return 1;
    });
}

void ScriptedDialogs::expectColorCancel() {
    expectColor([](platform::ChooseColorRecord&) { return 0; });
}

void ScriptedDialogs::expectFontCancel() {
    expectFont([](platform::ChooseFontRecord&) { return 0; });
}

void ScriptedDialogs::expectIconChoice(const QString& path, qint32 index) {
    expectIcon([path, index](platform::PickIconRecord& pick) {
        pick.pszIconPath = path + QChar(0);
        *pick.piIconIndex = index;
        return 1;
    });
}

void ScriptedDialogs::expectIconCancel() {
    expectIcon([](platform::PickIconRecord&) { return 0; });
}

int ScriptedDialogs::getOpenFileName(platform::OpenFileNameRecord& ofn) {
    m_opens.push_back(ofn);
    return answerFrom(m_open, ofn, "open-file");
}

int ScriptedDialogs::getOpenFileNamePreview(platform::OpenFileNameRecord& ofn) {
    m_previews.push_back(ofn);
    return answerFrom(m_preview, ofn, "preview open-file");
}

int ScriptedDialogs::chooseColor(platform::ChooseColorRecord& cc) {
    m_colors.push_back(cc);
    return answerFrom(m_color, cc, "colour");
}

int ScriptedDialogs::chooseFont(platform::ChooseFontRecord& cf) {
    m_fonts.push_back(cf);
    m_fonts.back().lpLogFont = nullptr; // the block is gone after the call
    m_logFonts.push_back(cf.lpLogFont ? *cf.lpLogFont : platform::LogFontRecord{});
    return answerFrom(m_font, cf, "font");
}

int ScriptedDialogs::pickIconDlg(platform::PickIconRecord& pick) {
    m_icons.push_back(pick);
    m_icons.back().piIconIndex = nullptr; // points into the caller's object
    m_iconIndexes.push_back(pick.piIconIndex ? *pick.piIconIndex : -1);
    return answerFrom(m_icon, pick, "icon");
}

int ScriptedDialogs::logPixelsY(qint32) {
    return m_logPixelsY;
}
