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
    ui::qt::setDialogBackend(this);
}

ScriptedDialogs::~ScriptedDialogs() {
    ui::qt::setDialogBackend(nullptr);
    EXPECT_TRUE(m_open.empty()) << m_open.size() << " scripted open dialogs not shown";
    EXPECT_TRUE(m_preview.empty()) << m_preview.size() << " scripted preview dialogs not shown";
    EXPECT_TRUE(m_color.empty()) << m_color.size() << " scripted colour dialogs not shown";
    EXPECT_TRUE(m_font.empty()) << m_font.size() << " scripted font dialogs not shown";
    EXPECT_TRUE(m_icon.empty()) << m_icon.size() << " scripted icon pickers not shown";
}

void ScriptedDialogs::expectOpenChoice(const QString& path) {
    expectOpen([path](core::OpenFileNameRecord& ofn) {
        ofn.lpstrFile = (path + QChar(0)).toStdU16String();
        return 1;
    });
}

void ScriptedDialogs::expectOpenCancel() {
    expectOpen([](core::OpenFileNameRecord&) { return 0; });
}

void ScriptedDialogs::expectOpenFailure() {
    expectOpen([](core::OpenFileNameRecord&) -> int {
        throw std::runtime_error("open dialog cannot be shown");
    });
}

void ScriptedDialogs::expectPreviewChoice(const QString& path) {
    expectPreview([path](core::OpenFileNameRecord& ofn) {
        ofn.lpstrFile = (path + QChar(0)).toStdU16String();
        return 1;
    });
}

void ScriptedDialogs::expectPreviewCancel() {
    expectPreview([](core::OpenFileNameRecord&) { return 0; });
}

void ScriptedDialogs::expectColorChoice(std::uint32_t rgb) {
    expectColor([rgb](core::ChooseColorRecord& cc) {
        cc.rgbResult = rgb;
        return 1;
    });
}

void ScriptedDialogs::expectColorCancel() {
    expectColor([](core::ChooseColorRecord&) { return 0; });
}

void ScriptedDialogs::expectFontCancel() {
    expectFont([](core::ChooseFontRecord&) { return 0; });
}

void ScriptedDialogs::expectIconChoice(const QString& path, std::int32_t index) {
    expectIcon([path, index](core::PickIconRecord& pick) {
        pick.pszIconPath = (path + QChar(0)).toStdU16String();
        *pick.piIconIndex = index;
        return 1;
    });
}

void ScriptedDialogs::expectIconCancel() {
    expectIcon([](core::PickIconRecord&) { return 0; });
}

int ScriptedDialogs::getOpenFileName(core::OpenFileNameRecord& ofn) {
    m_opens.push_back(ofn);
    return answerFrom(m_open, ofn, "open-file");
}

int ScriptedDialogs::getOpenFileNamePreview(core::OpenFileNameRecord& ofn) {
    m_previews.push_back(ofn);
    return answerFrom(m_preview, ofn, "preview open-file");
}

int ScriptedDialogs::chooseColor(core::ChooseColorRecord& cc) {
    m_colors.push_back(cc);
    return answerFrom(m_color, cc, "colour");
}

int ScriptedDialogs::chooseFont(core::ChooseFontRecord& cf) {
    m_fonts.push_back(cf);
    m_fonts.back().lpLogFont = nullptr; // the block is gone after the call
    m_logFonts.push_back(cf.lpLogFont ? *cf.lpLogFont : core::LogFontRecord{});
    return answerFrom(m_font, cf, "font");
}

int ScriptedDialogs::pickIconDlg(core::PickIconRecord& pick) {
    m_icons.push_back(pick);
    m_icons.back().piIconIndex = nullptr; // points into the caller's object
    m_iconIndexes.push_back(pick.piIconIndex ? *pick.piIconIndex : -1);
    return answerFrom(m_icon, pick, "icon");
}

int ScriptedDialogs::logPixelsY(core::WindowId) {
    return m_logPixelsY;
}

int ScriptedDialogs::getVersionEx(core::OsVersionInfo& info) {
    constexpr std::uint32_t osVersionInfoSize = 148;
    if (info.dwOSVersionInfoSize != osVersionInfoSize || m_platformId < 0)
        return 0;
    info.dwPlatformId = static_cast<std::uint32_t>(m_platformId);
    return 1;
}
