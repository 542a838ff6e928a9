#include "core/clsDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

// The dialog wrapper's rules, which both front ends share: what each dialog is handed and what
// its answer leaves in the properties. These run in the Windows build too; the Qt dialogs behind
// them are tested in tests/dialogs.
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
    bool versionFails = false;
    int dpi = 96;
    std::vector<core::OpenFileNameRecord> opens;
    std::vector<core::ChooseColorRecord> colors;
    std::vector<core::ChooseFontRecord> fonts;
    std::vector<core::LogFontRecord> logFonts;
    std::vector<core::PickIconRecord> icons;
    std::vector<std::int32_t> iconIndexes;

    int getOpenFileName(core::OpenFileNameRecord& ofn) override {
        opens.push_back(ofn);
        return open(ofn);
    }
    int getOpenFileNamePreview(core::OpenFileNameRecord& ofn) override {
        opens.push_back(ofn);
        return open(ofn);
    }
    int chooseColor(core::ChooseColorRecord& cc) override {
        colors.push_back(cc);
        return color(cc);
    }
    int chooseFont(core::ChooseFontRecord& cf) override {
        fonts.push_back(cf);
        logFonts.push_back(*cf.lpLogFont);
        return font(cf);
    }
    int pickIconDlg(core::PickIconRecord& pick) override {
        icons.push_back(pick);
        iconIndexes.push_back(*pick.piIconIndex);
        return icon(pick);
    }
    int logPixelsY(core::WindowId) override { return dpi; }
    int getVersionEx(core::OsVersionInfo& info) override {
        if (versionFails)
            return 0;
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
        {u"A|b", u"a", u"x", u"A|b"},
        {u"", u"|", u"x", u""},
        // An empty find has nothing to replace and must not loop.
        {u"abc", u"", u"x", u"abc"},
        {u"||", u"|", u"|", u"||"},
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
        {u"|", nuls(u"0")},
        {nuls(u"Text0*.txt0"), nuls(u"Text0*.txt0")},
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

TEST(clsDialogTest, NewObjectHasTheDocumentedDefaults) {
    Script script;
    core::clsDialog dialog(script, u"C:\\start");
    EXPECT_EQ(dialog.FileName(), u"");
    EXPECT_EQ(dialog.Color(), 0);
    EXPECT_EQ(dialog.FontName(), u"");
    EXPECT_EQ(dialog.FontSize(), 0);
    EXPECT_FALSE(dialog.FontBold());
    EXPECT_FALSE(dialog.FontItalic());
    EXPECT_FALSE(dialog.FontStrikethru());
    EXPECT_FALSE(dialog.FontUnderline());
    EXPECT_EQ(dialog.Max(), 72);
    EXPECT_EQ(dialog.Min(), 8);
    EXPECT_EQ(dialog.IconFile(), u"");
    EXPECT_EQ(dialog.IconIndex(), 0);
    dialog.ShowOpen();
    const core::OpenFileNameRecord& ofn = script.opens.at(0);
    EXPECT_EQ(ofn.hwndOwner, 0);
    EXPECT_EQ(ofn.nMaxFileTitle, 255);
    EXPECT_EQ(ofn.nFilterIndex, 0);
}

// The name offered is padded with blanks to 254 characters and a NUL, in FileName too while the
// dialog is open; a name that leaves no room shows no dialog.
TEST(clsDialogTest, ShowOpenPadsTheInitialNameTo254Blanks) {
    Script script;
    const struct {
        Text fileName;
        std::size_t blanks;
    } cases[] = {{u"wwwc.ini", 246}, {u"", 254}, {Text(254, u'n'), 0}};
    for (const auto& c : cases) {
        core::clsDialog dialog(script, u"");
        dialog.FileName(c.fileName);
        const Text buffer = c.fileName + Text(c.blanks, u' ') + u'\0';
        script.open = [&](core::OpenFileNameRecord& ofn) {
            EXPECT_EQ(dialog.FileName(), buffer);
            EXPECT_EQ(ofn.lpstrFile, buffer);
            EXPECT_EQ(ofn.lpstrFileTitle, buffer);
            return 0;
        };
        dialog.ShowOpen();
        EXPECT_EQ(script.opens.back().lpstrFile.size(), 255u);
    }
    script.opens.clear();
    for (const std::size_t length : {255, 300}) {
        core::clsDialog dialog(script, u"");
        dialog.FileName(Text(length, u'x'));
        dialog.ShowOpen();
        EXPECT_EQ(dialog.FileName(), Text(length, u'x'));
    }
    EXPECT_TRUE(script.opens.empty());
}

// The choice is the next dialog's initial name, a cancel empties FileName, and a path longer
// than the buffer still comes back whole.
TEST(clsDialogTest, ShowOpenChoicesFollowOneAnother) {
    Script script;
    core::clsDialog dialog(script, u"");
    dialog.FileName(u"wwwc.ini");
    script.open = [](core::OpenFileNameRecord& ofn) {
        ofn.lpstrFile = u"/home/user/wwwc/wwwc.ini" + Text(1, u'\0');
        return 1;
    };
    dialog.ShowOpen();
    EXPECT_EQ(dialog.FileName(), u"/home/user/wwwc/wwwc.ini");
    script.open = [](core::OpenFileNameRecord&) { return 0; };
    dialog.ShowOpen();
    EXPECT_TRUE(script.opens.back().lpstrFile.starts_with(u"/home/user/wwwc/wwwc.ini   "));
    EXPECT_EQ(dialog.FileName(), u"");
    const Text deep = u"/" + Text(300, u'd') + u"/wwwc.ini";
    script.open = [&deep](core::OpenFileNameRecord& ofn) {
        ofn.lpstrFile = deep + u'\0';
        return 1;
    };
    dialog.ShowOpen();
    EXPECT_EQ(dialog.FileName(), deep);
}

TEST(clsDialogTest, ShowPrevOpenRecordAndAnswers) {
    Script script;
    core::clsDialog dialog(script, u"");
    dialog.FileName(u"kept.bmp");
    dialog.Filter(u"Pictures|*.bmp;*.png|");
    dialog.CurrentDir(u"/pictures");
    dialog.Title(u"Preview");
    dialog.ShowPrevOpen();
    EXPECT_EQ(dialog.FileName(), u"kept.bmp") << "a cancel keeps FileName";
    const core::OpenFileNameRecord ofn = script.opens.at(0);
    EXPECT_EQ(ofn.lpstrFileTitle, Text(257, u'\0'));
    EXPECT_EQ(ofn.nMaxFile, 256);
    EXPECT_EQ(ofn.nMaxFileTitle, 256);
    EXPECT_EQ(ofn.Flags, 0x80004u);
    EXPECT_EQ(ofn.lpstrFilter, nuls(u"Pictures0*.bmp;*.png00"));
    EXPECT_EQ(ofn.lpstrInitialDir, u"/pictures");
    EXPECT_EQ(ofn.lpstrTitle, u"Preview");

    script.open = [](core::OpenFileNameRecord& ofn) {
        ofn.lpstrFile = u"/pictures/sea.png" + Text(1, u'\0');
        return 1;
    };
    dialog.ShowPrevOpen();
    EXPECT_EQ(dialog.FileName(), u"/pictures/sea.png");
    script.open = [](core::OpenFileNameRecord&) -> int { throw std::runtime_error("none"); };
    EXPECT_NO_THROW(dialog.ShowPrevOpen());
    EXPECT_EQ(dialog.FileName(), u"/pictures/sea.png");
}

// A cancel leaves -1, which goes to the next dialog as it is; the custom colours start black
// for every dialog.
TEST(clsDialogTest, ShowColorCancelAndFreshCustomColours) {
    Script script;
    core::clsDialog dialog(script, u"");
    dialog.Color(0x123456);
    script.color = [](core::ChooseColorRecord& cc) {
        cc.lpCustColors.fill(0xFF00FF);
        return 0;
    };
    dialog.ShowColor();
    EXPECT_EQ(dialog.Color(), -1);
    script.color = [](core::ChooseColorRecord& cc) {
        cc.rgbResult = 0x0080FF;
        return 1;
    };
    dialog.ShowColor();
    EXPECT_EQ(dialog.Color(), 0x0080FF);
    ASSERT_EQ(script.colors.size(), 2u);
    EXPECT_EQ(script.colors[0].rgbResult, 0x123456u);
    EXPECT_EQ(script.colors[1].rgbResult, 0xFFFFFFFFu);
    for (const core::ChooseColorRecord& cc : script.colors) {
        EXPECT_EQ(cc.lStructSize, 36u);
        EXPECT_EQ(cc.Flags, core::ccRgbInit);
        for (const std::uint32_t custom : cc.lpCustColors)
            EXPECT_EQ(custom, 0u);
    }
}

TEST(clsDialogTest, FontConversions) {
    const struct {
        int size, dpi, height;
    } heights[] = {{9, 96, 12},  {10, 96, 13}, {11, 96, 15}, {0, 96, 0},
                   {9, 120, 15}, {7, 108, 10}, {9, 108, 14}, {10, 72, 10}};
    for (const auto& h : heights)
        EXPECT_EQ(core::dialogs::logFontHeight(h.size, h.dpi), h.height) << h.size << " " << h.dpi;
    EXPECT_THROW(core::dialogs::logFontHeight(0x7FFFFFFF, 96), std::overflow_error);
    const std::pair<int, int> tenths[] = {{105, 10}, {115, 12}, {120, 12}, {95, 10},
                                          {125, 12}, {104, 10}, {106, 11}, {0, 0}};
    for (const auto& [in, out] : tenths)
        EXPECT_EQ(core::dialogs::pointsFromTenths(in), out) << in;
    EXPECT_EQ(core::dialogs::tenthsFromPoints(10), 100);
    EXPECT_THROW(core::dialogs::tenthsFromPoints(300000000), std::overflow_error);
    for (const auto& [weight, bold] :
         {std::pair{400, false}, {600, false}, {699, false}, {700, true}, {800, true}})
        EXPECT_EQ(core::dialogs::isBoldWeight(weight), bold) << weight;
    EXPECT_EQ(core::textBeforeNul(core::dialogs::faceNameField(u"Sazan")), u"Sazan");
    EXPECT_EQ(core::dialogs::faceNameField(Text(40, u'f')), Text(31, u'f') + u'\0');
}

TEST(clsDialogTest, ShowFontRecordFromProperties) {
    Script script;
    core::clsDialog dialog(script, u"");
    dialog.FontBold(true);
    dialog.FontUnderline(true);
    dialog.Min(6);
    dialog.Max(20);
    for (const int size : {9, 10, 11}) {
        dialog.FontName(u"Sazan");
        dialog.FontSize(size);
        dialog.ShowFont();
    }
    ASSERT_EQ(script.fonts.size(), 3u);
    const int heights[] = {12, 13, 15};
    for (std::size_t i = 0; i < 3; ++i) {
        const core::ChooseFontRecord& cf = script.fonts[i];
        const core::LogFontRecord& lf = script.logFonts[i];
        EXPECT_EQ(lf.lfHeight, heights[i]);
        EXPECT_EQ(cf.iPointSize, int(90 + 10 * i));
        EXPECT_EQ(cf.lStructSize, 60u);
        EXPECT_EQ(cf.nSizeMin, 6);
        EXPECT_EQ(cf.nSizeMax, 20);
        EXPECT_EQ(cf.rgbColors, 0u);
        EXPECT_EQ(lf.lfWeight, 700);
        EXPECT_EQ(lf.lfItalic, 0);
        EXPECT_EQ(lf.lfUnderline, 1);
        EXPECT_EQ(lf.lfStrikeOut, 0);
        EXPECT_EQ(lf.lfWidth, 0);
        EXPECT_EQ(lf.lfCharSet, 0);
        EXPECT_EQ(lf.lfFaceName, core::dialogs::faceNameField(u"Sazan"));
    }
    script.dpi = 120;
    dialog.FontSize(9);
    dialog.ShowFont();
    EXPECT_EQ(script.logFonts.back().lfHeight, 15);
}

TEST(clsDialogTest, ShowFontConfirmedSetsProperties) {
    const struct {
        int iPointSize, weight, expectedSize;
        bool expectedBold;
    } cases[] = {
        {105, 400, 10, false}, {115, 600, 12, false}, {120, 700, 12, true}, {90, 800, 9, true}};
    Script script;
    for (const auto& c : cases) {
        core::clsDialog dialog(script, u"");
        dialog.FontName(u"Old face");
        dialog.FontSize(30);
        script.font = [&c](core::ChooseFontRecord& cf) {
            cf.iPointSize = c.iPointSize;
            cf.rgbColors = 0x00FF00;
            cf.lpLogFont->lfWeight = c.weight;
            cf.lpLogFont->lfItalic = 1;
            cf.lpLogFont->lfUnderline = 255;
            cf.lpLogFont->lfStrikeOut = 0;
            cf.lpLogFont->lfFaceName = core::dialogs::faceNameField(u"Kiri5");
            return 1;
        };
        dialog.ShowFont();
        EXPECT_EQ(dialog.FontSize(), c.expectedSize) << c.iPointSize;
        EXPECT_EQ(dialog.FontBold(), c.expectedBold) << c.weight;
        EXPECT_EQ(dialog.FontName(), u"Kiri5");
        EXPECT_EQ(dialog.Color(), 0x00FF00);
        EXPECT_TRUE(dialog.FontItalic());
        EXPECT_TRUE(dialog.FontUnderline());
        EXPECT_FALSE(dialog.FontStrikethru());
    }
}

// Anything but 1 is a cancel; a dialog that cannot be shown, or a size too large for the record,
// changes nothing, and no error escapes.
TEST(clsDialogTest, ShowFontCancelAndFailures) {
    Script script;
    core::clsDialog dialog(script, u"");
    dialog.FontSize(14);
    dialog.Color(0x112233);
    dialog.FontBold(true);
    dialog.FontItalic(true);
    dialog.FontUnderline(true);
    dialog.FontStrikethru(true);
    const auto expectKept = [&dialog] {
        EXPECT_EQ(dialog.FontSize(), 14);
        EXPECT_EQ(dialog.Color(), 0x112233);
        EXPECT_TRUE(dialog.FontBold() && dialog.FontItalic() && dialog.FontUnderline() &&
                    dialog.FontStrikethru());
    };
    for (const int result : {0, 2}) {
        dialog.FontName(u"Face");
        script.font = [result](core::ChooseFontRecord& cf) {
            cf.iPointSize = 200;
            return result;
        };
        dialog.ShowFont();
        EXPECT_EQ(dialog.FontName(), u"");
        expectKept();
    }
    dialog.FontName(u"Face");
    script.font = [](core::ChooseFontRecord&) -> int { throw std::runtime_error("x"); };
    EXPECT_NO_THROW(dialog.ShowFont());
    EXPECT_EQ(dialog.FontName(), u"Face");
    expectKept();
    dialog.FontSize(0x7FFFFFFF);
    EXPECT_NO_THROW(dialog.ShowFont());
    EXPECT_EQ(dialog.FontName(), u"Face");
    EXPECT_EQ(script.fonts.size(), 3u);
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

// A name of 260 characters fills the buffer, with no room for a NUL; one more is refused before
// any dialog, with the properties kept.
TEST(clsDialogTest, IconFileLimitAndPickerAnswers) {
    Script script;
    core::clsDialog dialog(script, u"");
    dialog.IconFile(Text(261, u'i'));
    dialog.IconIndex(3);
    EXPECT_THROW(dialog.ShowIcon(), std::invalid_argument);
    EXPECT_EQ(dialog.IconFile(), Text(261, u'i'));
    EXPECT_EQ(dialog.IconIndex(), 3);
    dialog.IconFile(Text(260, u'i'));
    dialog.ShowIcon();
    EXPECT_EQ(script.icons.at(0).pszIconPath, Text(260, u'i'));

    dialog.IconFile(u"/icons/app.ico");
    dialog.IconIndex(2);
    script.icon = [](core::PickIconRecord& pick) {
        pick.pszIconPath = u"/icons/other.ico" + Text(244, u'\0');
        *pick.piIconIndex = 5;
        return 1;
    };
    dialog.ShowIcon();
    EXPECT_EQ(dialog.IconFile(), u"/icons/other.ico");
    EXPECT_EQ(dialog.IconIndex(), 5);
    EXPECT_EQ(script.icons.back().pszIconPath, u"/icons/app.ico" + Text(260 - 14, u'\0'));
    EXPECT_EQ(script.iconIndexes.back(), 2);
    // A cancel empties IconFile; the index stays as the picker left it.
    script.icon = [](core::PickIconRecord&) { return 0; };
    dialog.ShowIcon();
    EXPECT_EQ(dialog.IconFile(), u"");
    EXPECT_EQ(dialog.IconIndex(), 5);
    // The picker's own errors reach the caller.
    script.icon = [](core::PickIconRecord&) -> int { throw std::runtime_error("x"); };
    EXPECT_THROW(dialog.ShowIcon(), std::runtime_error);
    // A failed version query counts as no Windows NT.
    script.icon = [](core::PickIconRecord&) { return 0; };
    script.versionFails = true;
    dialog.ShowIcon();
    EXPECT_FALSE(script.icons.back().unicode);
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
