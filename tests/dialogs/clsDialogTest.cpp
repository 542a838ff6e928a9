#include "dialogs/clsDialog.h"
#include "dialogs/DialogQt.h"
#include "platform/DialogOwner.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

const QChar NUL(0);

QString qs(const core::Text& text) {
    return QString::fromStdU16String(text);
}

QString nuls(const QString& text) {
    QString s = text;
    s.replace(QLatin1Char('0'), NUL);
    return s;
}

} // namespace

TEST(clsDialogTest, NewObjectHasTheDocumentedDefaults) {
    ScriptedDialogs dialogs;
    clsDialog dlg;
    EXPECT_EQ(dlg.FileName(), QString());
    EXPECT_EQ(dlg.Color(), 0);
    EXPECT_EQ(dlg.FontName(), QString());
    EXPECT_EQ(dlg.FontSize(), 0);
    EXPECT_FALSE(dlg.FontBold());
    EXPECT_FALSE(dlg.FontItalic());
    EXPECT_FALSE(dlg.FontStrikethru());
    EXPECT_FALSE(dlg.FontUnderline());
    EXPECT_EQ(dlg.Max(), 72);
    EXPECT_EQ(dlg.Min(), 8);
    EXPECT_EQ(dlg.IconFile(), QString());
    EXPECT_EQ(dlg.IconIndex(), 0);

    // The write-only defaults show in what the open dialog receives.
    dialogs.expectOpenCancel();
    dlg.ShowOpen();
    ASSERT_EQ(dialogs.opens().size(), 1u);
    const auto& ofn = dialogs.opens()[0];
    EXPECT_EQ(qs(ofn.lpstrFilter),
              QStringLiteral("全てのファイル (*.*)") + NUL + "*.*" + NUL + NUL);
    EXPECT_EQ(qs(ofn.lpstrInitialDir), QDir::toNativeSeparators(QDir::currentPath()));
    EXPECT_EQ(qs(ofn.lpstrTitle), QStringLiteral("ファイルを開く"));
    EXPECT_EQ(ofn.hwndOwner, 0);
    EXPECT_EQ(ofn.lStructSize, 76u);
    EXPECT_EQ(ofn.nMaxFile, 255);
    EXPECT_EQ(ofn.nMaxFileTitle, 255);
    EXPECT_EQ(ofn.nFilterIndex, 0);
    EXPECT_EQ(ofn.Flags, 0u);
}

TEST(clsDialogTest, ReplaceAllOverwritesOneCharacterPerOccurrence) {
    struct Case {
        QString expression, find, replacewith, expected;
    };
    const Case cases[] = {
        {"a|b|c", "|", QString(NUL), nuls("a0b0c")},
        {"a|b", "|", "XY", "aXb"},
        {"a--b", "--", "=", "a=-b"},
        // The second search starts at position 2 of "baa".
        {"aaa", "aa", "b", "bba"},
        {"abc", "|", QString(NUL), "abc"},
        {"a|b", "|", "", "a|b"},
        {"A|b", "a", "x", "A|b"},
        {"", "|", "x", ""},
        // An empty find has nothing to replace and must not loop.
        {"abc", "", "x", "abc"},
        {"||", "|", "|", "||"},
    };
    clsDialog dlg;
    for (const Case& c : cases) {
        QString expression = c.expression;
        const QString result = dlg.ReplaceAll(expression, c.find, c.replacewith);
        EXPECT_EQ(result, c.expected)
            << c.expression.toStdString() << " / " << c.find.toStdString();
        EXPECT_EQ(expression, c.expected) << "the caller's variable is changed too";
    }
}

TEST(clsDialogTest, FilterSetterStoresNulSeparatedPairs) {
    struct Case {
        QString input, stored;
    };
    const Case cases[] = {
        {"wwwc.ini|wwwc.ini|", nuls("wwwc.ini0wwwc.ini0")},
        {"A|x|B|y", nuls("A0x0B0y0")},
        {"", nuls("0")},
        {"|", nuls("0")},
        {nuls("Text0*.txt0"), nuls("Text0*.txt0")},
    };
    ScriptedDialogs dialogs;
    for (const Case& c : cases) {
        clsDialog dlg;
        dlg.Filter(c.input);
        dialogs.expectOpenCancel();
        dlg.ShowOpen();
        // The dialog gets the stored pairs and the NUL that ends the list.
        EXPECT_EQ(qs(dialogs.opens().back().lpstrFilter), c.stored + NUL) << c.input.toStdString();
    }
}

TEST(clsDialogTest, ShowOpenPadsTheInitialNameTo254Blanks) {
    const QString name254(254, QLatin1Char('n'));
    struct Case {
        QString fileName;
        qsizetype blanks;
    };
    const Case cases[] = {{"wwwc.ini", 246}, {"", 254}, {name254, 0}};
    ScriptedDialogs dialogs;
    for (const Case& c : cases) {
        clsDialog dlg;
        dlg.FileName(c.fileName);
        const QString buffer = c.fileName + QString(c.blanks, QLatin1Char(' ')) + NUL;
        dialogs.expectOpen([&](core::OpenFileNameRecord& ofn) {
            // The buffer is in FileName while the dialog is open.
            EXPECT_EQ(dlg.FileName(), buffer);
            EXPECT_EQ(qs(ofn.lpstrFile), buffer);
            EXPECT_EQ(qs(ofn.lpstrFileTitle), buffer);
            return 0;
        });
        dlg.ShowOpen();
        EXPECT_EQ(dialogs.opens().back().lpstrFile.size(), 255u);
    }
}

TEST(clsDialogTest, ShowOpenWithTooLongNameShowsNoDialog) {
    ScriptedDialogs dialogs;
    for (const qsizetype length : {255, 300}) {
        clsDialog dlg;
        const QString longName(length, QLatin1Char('x'));
        dlg.FileName(longName);
        dlg.ShowOpen(); // an unexpected dialog would fail the test
        EXPECT_EQ(dlg.FileName(), longName);
    }
    EXPECT_TRUE(dialogs.opens().empty());
}

TEST(clsDialogTest, ShowOpenResults) {
    ScriptedDialogs dialogs;
    clsDialog dlg;
    dlg.FileName("wwwc.ini");

    dialogs.expectOpenChoice("/home/user/wwwc/wwwc.ini");
    dlg.ShowOpen();
    EXPECT_EQ(dlg.FileName(), "/home/user/wwwc/wwwc.ini");

    // The choice is the next dialog's initial name; a cancel empties FileName.
    dialogs.expectOpenCancel();
    dlg.ShowOpen();
    EXPECT_TRUE(qs(dialogs.opens().back().lpstrFile).startsWith("/home/user/wwwc/wwwc.ini   "));
    EXPECT_EQ(dlg.FileName(), QString());

    // A path longer than the buffer still comes back whole.
    const QString deep = "/" + QString(300, QLatin1Char('d')) + "/wwwc.ini";
    dialogs.expectOpenChoice(deep);
    dlg.ShowOpen();
    EXPECT_EQ(dlg.FileName(), deep);

    // A dialog that cannot be shown leaves the padded buffer, and no error escapes.
    dlg.FileName("a.ini");
    dialogs.expectOpenFailure();
    EXPECT_NO_THROW(dlg.ShowOpen());
    EXPECT_EQ(dlg.FileName(), "a.ini" + QString(249, QLatin1Char(' ')) + NUL);
}

TEST(clsDialogTest, SettingsWindowChoosesWwwcIni) {
    ScriptedDialogs dialogs;
    QWidget window;
    const qint32 handle = platform::windowHandle(&window);
    EXPECT_NE(handle, 0);
    EXPECT_EQ(platform::windowHandle(&window), handle);
    EXPECT_EQ(platform::widgetForHandle(handle), &window);

    clsDialog dlg;
    dlg.hWnd(handle);
    dlg.Filter("wwwc.ini|wwwc.ini|");
    dlg.FileName("wwwc.ini");
    dlg.Title("wwwc.ini の選択");
    dialogs.expectOpenChoice("/data/wwwc.ini");
    dlg.ShowOpen();
    EXPECT_EQ(dlg.FileName(), "/data/wwwc.ini");
    const auto& ofn = dialogs.opens().at(0);
    EXPECT_EQ(ofn.hwndOwner, handle);
    EXPECT_EQ(qs(ofn.lpstrFilter), nuls("wwwc.ini0wwwc.ini00"));
    EXPECT_EQ(qs(ofn.lpstrTitle), "wwwc.ini の選択");
}

TEST(clsDialogTest, WindowHandlesOfGoneWindowsAreForgotten) {
    qint32 handle = 0;
    {
        QWidget window;
        QWidget child(&window);
        handle = platform::windowHandle(&child);
        EXPECT_EQ(handle, platform::windowHandle(&window)) << "a child names its window";
    }
    EXPECT_EQ(platform::widgetForHandle(handle), nullptr);
    EXPECT_EQ(platform::windowHandle(nullptr), 0);
    EXPECT_EQ(platform::widgetForHandle(0), nullptr);
}

TEST(clsDialogTest, ShowPrevOpen) {
    ScriptedDialogs dialogs;
    clsDialog dlg;
    dlg.FileName("kept.bmp");
    dlg.Filter("Pictures|*.bmp;*.png|");
    dlg.CurrentDir("/pictures");
    dlg.Title("Preview");
    dialogs.expectPreviewCancel();
    dlg.ShowPrevOpen();
    EXPECT_EQ(dlg.FileName(), "kept.bmp") << "a cancel keeps FileName";
    const auto& ofn = dialogs.previews().at(0);
    EXPECT_EQ(qs(ofn.lpstrFile), QString(257, NUL)) << "FileName is not offered";
    EXPECT_EQ(qs(ofn.lpstrFileTitle), QString(257, NUL));
    EXPECT_EQ(ofn.nMaxFile, 256);
    EXPECT_EQ(ofn.nMaxFileTitle, 256);
    EXPECT_EQ(ofn.Flags, 0x80004u);
    EXPECT_EQ(qs(ofn.lpstrFilter), nuls("Pictures0*.bmp;*.png00"));
    EXPECT_EQ(qs(ofn.lpstrInitialDir), "/pictures");
    EXPECT_EQ(qs(ofn.lpstrTitle), "Preview");

    dialogs.expectPreviewChoice("/pictures/sea.png");
    dlg.ShowPrevOpen();
    EXPECT_EQ(dlg.FileName(), "/pictures/sea.png");

    dialogs.expectPreview(
        [](core::OpenFileNameRecord&) -> int { throw std::runtime_error("no dialog"); });
    EXPECT_NO_THROW(dlg.ShowPrevOpen());
    EXPECT_EQ(dlg.FileName(), "/pictures/sea.png");
}

TEST(clsDialogTest, ShowColorCancelAndFreshCustomColours) {
    ScriptedDialogs dialogs;
    clsDialog dlg;
    dlg.Color(0x123456);
    dialogs.expectColor([](core::ChooseColorRecord& cc) {
        cc.lpCustColors.fill(0xFF00FF); // the user defines custom colours, then cancels
        return 0;
    });
    dlg.ShowColor();
    EXPECT_EQ(dlg.Color(), -1);

    // -1 goes to the next dialog as it is, and the custom colours are black again.
    dialogs.expectColorChoice(0x0080FF);
    dlg.ShowColor();
    EXPECT_EQ(dlg.Color(), 0x0080FF);

    ASSERT_EQ(dialogs.colors().size(), 2u);
    EXPECT_EQ(dialogs.colors()[0].rgbResult, 0x123456u);
    EXPECT_EQ(dialogs.colors()[1].rgbResult, 0xFFFFFFFFu);
    for (const auto& cc : dialogs.colors()) {
        EXPECT_EQ(cc.lStructSize, 36u);
        EXPECT_EQ(cc.Flags, core::ccRgbInit);
        for (quint32 custom : cc.lpCustColors)
            EXPECT_EQ(custom, 0u);
    }
}

TEST(clsDialogTest, FontConversions) {
    struct Height {
        qint32 size;
        int dpi;
        qint32 height;
    };
    // 10.5 and 13.5 are exact halves: they go to the even neighbour.
    const Height heights[] = {{9, 96, 12},  {10, 96, 13}, {11, 96, 15}, {0, 96, 0},
                              {9, 120, 15}, {7, 108, 10}, {9, 108, 14}, {10, 72, 10}};
    for (const auto& h : heights)
        EXPECT_EQ(core::dialogs::logFontHeight(h.size, h.dpi), h.height)
            << h.size << " pt " << h.dpi;
    EXPECT_THROW(core::dialogs::logFontHeight(0x7FFFFFFF, 96), std::overflow_error);

    const std::pair<qint32, qint32> tenths[] = {{105, 10}, {115, 12}, {120, 12}, {95, 10},
                                                {125, 12}, {104, 10}, {106, 11}, {0, 0}};
    for (const auto& [in, out] : tenths)
        EXPECT_EQ(core::dialogs::pointsFromTenths(in), out) << in;
    EXPECT_EQ(core::dialogs::tenthsFromPoints(10), 100);
    EXPECT_THROW(core::dialogs::tenthsFromPoints(300000000), std::overflow_error);

    for (const auto& [weight, bold] :
         {std::pair{400, false}, {600, false}, {699, false}, {700, true}, {800, true}})
        EXPECT_EQ(core::dialogs::isBoldWeight(weight), bold) << weight;

    const QString field = qs(core::dialogs::faceNameField(u"Sazan"));
    EXPECT_EQ(field, "Sazan" + QString(NUL) + QString(26, QLatin1Char(' ')));
    EXPECT_EQ(qs(core::textBeforeNul(field.toStdU16String())), "Sazan");
    EXPECT_EQ(qs(core::dialogs::faceNameField(core::Text(40, u'f'))),
              QString(31, QLatin1Char('f')) + NUL);
}

TEST(clsDialogTest, ShowFontRecordFromProperties) {
    ScriptedDialogs dialogs;
    clsDialog dlg;
    dlg.FontName("Sazan");
    dlg.FontBold(true);
    dlg.FontUnderline(true);
    dlg.Min(6);
    dlg.Max(20);
    for (const qint32 size : {9, 10, 11}) {
        dlg.FontName("Sazan");
        dlg.FontSize(size);
        dialogs.expectFontCancel();
        dlg.ShowFont();
    }
    ASSERT_EQ(dialogs.fonts().size(), 3u);
    const qint32 heights[] = {12, 13, 15};
    for (size_t i = 0; i < 3; ++i) {
        const auto& cf = dialogs.fonts()[i];
        const auto& lf = dialogs.logFonts()[i];
        EXPECT_EQ(lf.lfHeight, heights[i]);
        EXPECT_EQ(cf.iPointSize, qint32(90 + 10 * i));
        EXPECT_EQ(cf.lStructSize, 60u);
        EXPECT_EQ(cf.Flags, 0x2043u);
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
    dialogs.setLogPixelsY(120);
    dlg.FontSize(9);
    dialogs.expectFontCancel();
    dlg.ShowFont();
    EXPECT_EQ(dialogs.logFonts().back().lfHeight, 15);
}

TEST(clsDialogTest, ShowFontConfirmedSetsProperties) {
    struct Case {
        qint32 iPointSize, weight, expectedSize;
        bool expectedBold;
    };
    const Case cases[] = {
        {105, 400, 10, false}, {115, 600, 12, false}, {120, 700, 12, true}, {90, 800, 9, true}};
    ScriptedDialogs dialogs;
    for (const Case& c : cases) {
        clsDialog dlg;
        dlg.FontName("Old face");
        dlg.FontSize(30);
        dialogs.expectFont([&c](core::ChooseFontRecord& cf) {
            cf.iPointSize = c.iPointSize;
            cf.rgbColors = 0x00FF00;
            cf.lpLogFont->lfWeight = c.weight;
            cf.lpLogFont->lfItalic = 1;
            cf.lpLogFont->lfUnderline = 255;
            cf.lpLogFont->lfStrikeOut = 0;
            cf.lpLogFont->lfFaceName = core::dialogs::faceNameField(u"Kiri5");
            return 1;
        });
        dlg.ShowFont();
        EXPECT_EQ(dlg.FontSize(), c.expectedSize) << c.iPointSize;
        EXPECT_EQ(dlg.FontBold(), c.expectedBold) << c.weight;
        EXPECT_EQ(dlg.FontName(), "Kiri5");
        EXPECT_EQ(dlg.Color(), 0x00FF00);
        EXPECT_TRUE(dlg.FontItalic());
        EXPECT_TRUE(dlg.FontUnderline());
        EXPECT_FALSE(dlg.FontStrikethru());
    }
}

TEST(clsDialogTest, ShowFontCancelAndFailures) {
    ScriptedDialogs dialogs;
    clsDialog dlg;
    dlg.FontName("Face");
    dlg.FontSize(14);
    dlg.Color(0x112233);
    dlg.FontBold(true);
    dlg.FontItalic(true);
    dlg.FontUnderline(true);
    dlg.FontStrikethru(true);
    auto expectKept = [&dlg] {
        EXPECT_EQ(dlg.FontSize(), 14);
        EXPECT_EQ(dlg.Color(), 0x112233);
        EXPECT_TRUE(dlg.FontBold() && dlg.FontItalic() && dlg.FontUnderline() &&
                    dlg.FontStrikethru());
    };

    // Anything but 1 is a cancel.
    for (const int result : {0, 2}) {
        dlg.FontName("Face");
        dialogs.expectFont([result](core::ChooseFontRecord& cf) {
            cf.iPointSize = 200;
            return result;
        });
        dlg.ShowFont();
        EXPECT_EQ(dlg.FontName(), QString());
        expectKept();
    }

    // A dialog that cannot be shown changes nothing, and no error escapes.
    dlg.FontName("Face");
    dialogs.expectFont([](core::ChooseFontRecord&) -> int { throw std::runtime_error("x"); });
    EXPECT_NO_THROW(dlg.ShowFont());
    EXPECT_EQ(dlg.FontName(), "Face");
    expectKept();

    // A size too large for the record ends the method before any dialog.
    dlg.FontSize(0x7FFFFFFF);
    EXPECT_NO_THROW(dlg.ShowFont());
    EXPECT_EQ(dlg.FontName(), "Face");
    EXPECT_EQ(dialogs.fonts().size(), 3u);
}

class clsDialogIconTest : public ::testing::Test {
protected:
    ScriptedDialogs dialogs;
};

TEST_F(clsDialogIconTest, TooLongIconFileRaisesBeforeAnyDialog) {
    clsDialog dlg;
    const QString tooLong(261, QLatin1Char('i'));
    dlg.IconFile(tooLong);
    dlg.IconIndex(3);
    EXPECT_THROW(dlg.ShowIcon(), std::invalid_argument);
    EXPECT_EQ(dlg.IconFile(), tooLong);
    EXPECT_EQ(dlg.IconIndex(), 3);
    EXPECT_TRUE(dialogs.icons().empty());

    const QString longest(260, QLatin1Char('i'));
    dlg.IconFile(longest);
    dialogs.expectIconCancel();
    dlg.ShowIcon();
    EXPECT_EQ(qs(dialogs.icons().at(0).pszIconPath), longest) << "no room left for NULs";
}

TEST_F(clsDialogIconTest, PickerResults) {
    clsDialog dlg;
    dlg.IconFile("/icons/app.ico");
    dlg.IconIndex(2);
    dialogs.expectIconChoice("/icons/other.ico", 5);
    dlg.ShowIcon();
    EXPECT_EQ(dlg.IconFile(), "/icons/other.ico");
    EXPECT_EQ(dlg.IconIndex(), 5);
    const auto& pick = dialogs.icons().at(0);
    EXPECT_EQ(qs(pick.pszIconPath), "/icons/app.ico" + QString(260 - 14, NUL));
    EXPECT_EQ(dialogs.iconIndexes().at(0), 2);

    // A cancel empties IconFile; the index stays as the picker left it.
    dialogs.expectIconCancel();
    dlg.ShowIcon();
    EXPECT_EQ(dlg.IconFile(), QString());
    EXPECT_EQ(dlg.IconIndex(), 5);

    // The picker's own errors reach the caller.
    dialogs.expectIcon([](core::PickIconRecord&) -> int { throw std::runtime_error("x"); });
    EXPECT_THROW(dlg.ShowIcon(), std::runtime_error);
}

TEST_F(clsDialogIconTest, IsWindowsNTDecidesTheBufferForm) {
    // -1 plays a failed version query.
    for (const auto& [id, unicode] : {std::pair{0, false}, {1, false}, {2, true}, {-1, false}}) {
        dialogs.setPlatformId(id);
        clsDialog dlg;
        dialogs.expectIconCancel();
        dlg.ShowIcon();
        EXPECT_EQ(dialogs.icons().back().unicode, unicode) << "platform id " << id;
    }
    platform::QtDialogBackend qtDialogs;
    core::OsVersionInfo info;
    info.dwOSVersionInfoSize = 148;
    EXPECT_NE(qtDialogs.getVersionEx(info), 0);
    EXPECT_EQ(info.dwPlatformId, core::platformWin32Nt) << "this system";
    core::OsVersionInfo wrongSize;
    EXPECT_EQ(qtDialogs.getVersionEx(wrongSize), 0);
    EXPECT_EQ(wrongSize.dwPlatformId, 0u);
}
