#include "core/clsDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

// The dialog wrapper's rules, which both front ends share: what each dialog is handed and what
// its answer leaves in the properties. The Qt build's tests drive the same rules through its
// Qt face; these run in the Windows build too.
namespace {

using core::Text;

Text nuls(Text text) {
    for (char16_t& c : text) {
        if (c == u'0')
            c = u'\0';
    }
    return text;
}

// Each dialog answered by the function the test left for it; the records kept.
class Script final : public core::DialogBackend {
public:
    std::function<int(core::OpenFileNameRecord&)> open = [](auto&) { return 0; };
    std::function<int(core::ChooseColorRecord&)> color = [](auto&) { return 0; };
    std::function<int(core::ChooseFontRecord&)> font = [](auto&) { return 0; };
    std::function<int(core::PickIconRecord&)> icon = [](auto&) { return 0; };
    std::uint32_t platformId = core::platformWin32Nt;
    std::vector<core::OpenFileNameRecord> opens;
    std::vector<core::ChooseFontRecord> fonts;
    std::vector<core::PickIconRecord> icons;

    int getOpenFileName(core::OpenFileNameRecord& ofn) override {
        opens.push_back(ofn);
        return open(ofn);
    }
    int getOpenFileNamePreview(core::OpenFileNameRecord& ofn) override {
        opens.push_back(ofn);
        return open(ofn);
    }
    int chooseColor(core::ChooseColorRecord& cc) override { return color(cc); }
    int chooseFont(core::ChooseFontRecord& cf) override {
        fonts.push_back(cf);
        return font(cf);
    }
    int pickIconDlg(core::PickIconRecord& pick) override {
        icons.push_back(pick);
        return icon(pick);
    }
    int logPixelsY(core::WindowId) override { return 96; }
    int getVersionEx(core::OsVersionInfo& info) override {
        info.dwPlatformId = platformId;
        return 1;
    }
};

TEST(clsDialogTest, ReplaceAllOverwritesOneCharacterPerOccurrence) {
    struct Case {
        Text expression, find, replacewith, expected;
    };
    const Case cases[] = {
        {u"a|b|c", u"|", Text(1, u'\0'), nuls(u"a0b0c")},
        {u"a|b", u"|", u"XY", u"aXb"},
        {u"a--b", u"--", u"=", u"a=-b"},
        {u"aaa", u"aa", u"b", u"bba"},
        {u"abc", u"|", Text(1, u'\0'), u"abc"},
        {u"a|b", u"|", u"", u"a|b"},
        {u"abc", u"", u"x", u"abc"},
    };
    for (const Case& c : cases) {
        Text expression = c.expression;
        EXPECT_EQ(core::clsDialog::ReplaceAll(expression, c.find, c.replacewith), c.expected);
        EXPECT_EQ(expression, c.expected) << "the caller's variable is changed too";
    }
}

TEST(clsDialogTest, ShowOpenHandsTheDocumentedRecord) {
    Script script;
    const std::pair<Text, Text> filters[] = {
        {u"wwwc.ini|wwwc.ini|", nuls(u"wwwc.ini0wwwc.ini0")},
        {u"A|x|B|y", nuls(u"A0x0B0y0")},
        {u"", nuls(u"0")},
    };
    for (const auto& [filter, stored] : filters) {
        core::clsDialog dialog(script, u"C:\\start");
        dialog.Filter(filter);
        dialog.FileName(u"wwwc.ini");
        dialog.ShowOpen();
        const core::OpenFileNameRecord& ofn = script.opens.back();
        EXPECT_EQ(ofn.lpstrFilter, stored + u'\0');
        EXPECT_EQ(ofn.lpstrFile, u"wwwc.ini" + Text(246, u' ') + u'\0');
        EXPECT_EQ(ofn.nMaxFile, 255);
        EXPECT_EQ(ofn.lpstrInitialDir, u"C:\\start");
        EXPECT_EQ(ofn.lpstrTitle, u"ファイルを開く");
        EXPECT_EQ(ofn.lStructSize, 76u);
        EXPECT_EQ(ofn.Flags, 0u);
        EXPECT_EQ(dialog.FileName(), u"") << "cancelled";
    }
    core::clsDialog fresh(script, u"");
    fresh.ShowOpen();
    EXPECT_EQ(script.opens.back().lpstrFilter, u"全てのファイル (*.*)" + nuls(u"0*.*00"));
}

TEST(clsDialogTest, ShowOpenResults) {
    Script script;
    core::clsDialog dialog(script, u"");
    script.open = [](core::OpenFileNameRecord& ofn) {
        ofn.lpstrFile = u"C:\\a\\wwwc.ini" + Text(1, u'\0') + u"rest";
        return 1;
    };
    dialog.ShowOpen();
    EXPECT_EQ(dialog.FileName(), u"C:\\a\\wwwc.ini");

    // Too long for the buffer: no dialog, the name stays.
    dialog.FileName(Text(255, u'x'));
    dialog.ShowOpen();
    EXPECT_EQ(script.opens.size(), 1u);
    EXPECT_EQ(dialog.FileName(), Text(255, u'x'));

    // A dialog that cannot be shown leaves the padded buffer.
    script.open = [](core::OpenFileNameRecord&) -> int { throw std::runtime_error("none"); };
    dialog.FileName(u"n");
    dialog.ShowOpen();
    EXPECT_EQ(dialog.FileName(), u"n" + Text(253, u' ') + u'\0');

    // The preview starts empty and leaves the name alone on a cancel.
    script.open = [](core::OpenFileNameRecord&) { return 0; };
    dialog.FileName(u"kept");
    dialog.ShowPrevOpen();
    EXPECT_EQ(script.opens.back().lpstrFile, Text(257, u'\0'));
    EXPECT_EQ(script.opens.back().Flags, core::ofnExplorer | core::ofnHideReadOnly);
    EXPECT_EQ(dialog.FileName(), u"kept");
}

TEST(clsDialogTest, ColourAndFontAnswers) {
    Script script;
    core::clsDialog dialog(script, u"");
    dialog.Color(0x123456);
    dialog.ShowColor();
    EXPECT_EQ(dialog.Color(), -1);

    dialog.FontName(u"Sazan");
    dialog.FontSize(10);
    dialog.FontBold(true);
    script.font = [](core::ChooseFontRecord& cf) {
        cf.iPointSize = 115;
        cf.rgbColors = 0xFF;
        cf.lpLogFont->lfWeight = 600;
        cf.lpLogFont->lfItalic = 1;
        cf.lpLogFont->lfFaceName = Text(u"Other\0xx", 8);
        return 1;
    };
    dialog.ShowFont();
    const core::ChooseFontRecord& cf = script.fonts.back();
    EXPECT_EQ(cf.iPointSize, 100);
    EXPECT_EQ(cf.Flags, 0x2043u);
    EXPECT_EQ(dialog.FontSize(), 12);
    EXPECT_EQ(dialog.Color(), 0xFF);
    EXPECT_EQ(dialog.FontName(), u"Other");
    EXPECT_FALSE(dialog.FontBold());
    EXPECT_TRUE(dialog.FontItalic());

    script.font = [](core::ChooseFontRecord&) { return 0; };
    dialog.ShowFont();
    EXPECT_EQ(dialog.FontName(), u"");
    EXPECT_EQ(dialog.FontSize(), 12);

    const std::pair<int, int> heights[] = {{9, 12}, {10, 13}, {11, 15}};
    for (const auto& [points, pixels] : heights)
        EXPECT_EQ(core::dialogs::logFontHeight(points, 96), pixels);
    EXPECT_EQ(core::dialogs::pointsFromTenths(105), 10);
    EXPECT_EQ(core::dialogs::faceNameField(u"Sazan"), u"Sazan" + Text(1, u'\0') + Text(26, u' '));
}

TEST(clsDialogTest, IconPickerBufferAndAnswers) {
    Script script;
    core::clsDialog dialog(script, u"");
    dialog.IconFile(Text(261, u'x'));
    EXPECT_THROW(dialog.ShowIcon(), std::invalid_argument);
    EXPECT_TRUE(script.icons.empty());

    for (const std::uint32_t id :
         {core::platformWin32s, core::platformWin32Windows, core::platformWin32Nt}) {
        script.platformId = id;
        dialog.IconFile(u"a.dll");
        dialog.ShowIcon();
        EXPECT_EQ(script.icons.back().unicode, id == core::platformWin32Nt);
        EXPECT_EQ(script.icons.back().pszIconPath, u"a.dll" + Text(255, u'\0'));
        EXPECT_EQ(dialog.IconFile(), u"") << "cancelled";
    }
    script.icon = [](core::PickIconRecord& pick) {
        pick.pszIconPath = u"b.dll" + Text(255, u'\0');
        *pick.piIconIndex = 4;
        return 1;
    };
    dialog.ShowIcon();
    EXPECT_EQ(dialog.IconFile(), u"b.dll");
    EXPECT_EQ(dialog.IconIndex(), 4);
}

} // namespace
