#include "ui/win32/Win32DialogBackend.h"

#include "core/clsDialog.h"
#include "core/support/TempFolder.h"
#include "ui/win32/BoxScript.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using core::Text;

// The file-name field of the Explorer-style open dialogs (cmb13), which Windows shows when no
// hook is given.
constexpr int kFileNameCombo = 0x47c;

// clsDialog over Windows' own dialogs, answered as a user would: the name typed, OK or
// Cancel pressed.
class Win32DialogBackendTest : public ::testing::Test {
protected:
    Win32DialogBackendTest() {
        owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        dialog.hWnd(ui::win32::windowId(owner));
    }
    ~Win32DialogBackendTest() override { DestroyWindow(owner); }

    // A horizontal font family that the system has.
    static Text installedFace() {
        HDC screen = GetDC(nullptr);
        LOGFONTW all{};
        all.lfCharSet = DEFAULT_CHARSET;
        Text face;
        EnumFontFamiliesExW(
            screen, &all,
            [](const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM param) -> int {
                if (font->lfFaceName[0] == L'@' || !(type & TRUETYPE_FONTTYPE))
                    return 1;
                *reinterpret_cast<Text*>(param) =
                    reinterpret_cast<const char16_t*>(font->lfFaceName);
                return 0;
            },
            reinterpret_cast<LPARAM>(&face), 0);
        ReleaseDC(nullptr, screen);
        return face;
    }

    Text existingFile(const std::string& name) {
        const core::Path file = folder.write(name, "[PROXY]\r\n");
        return file.u16string();
    }

    TempFolder folder;
    HWND owner = nullptr;
    ui::win32::Win32DialogBackend backend;
    core::clsDialog dialog{backend, ui::win32::currentFolder()};
};

TEST_F(Win32DialogBackendTest, TheOpenDialogReturnsTheChosenPathWholeAndACancelEmpty) {
    const Text chosen = existingFile("wwwc.ini");
    dialog.Filter(u"wwwc.ini|wwwc.ini|");
    dialog.FileName(u"wwwc.ini");
    dialog.Title(u"wwwc.ini の選択");
    dialog.CurrentDir(folder.root().u16string());
    {
        BoxScript boxes;
        boxes.type(kFileNameCombo, chosen);
        dialog.ShowOpen();
        ASSERT_EQ(boxes.seen().size(), 1u);
        EXPECT_EQ(boxes.seen()[0].title, u"wwwc.ini の選択");
        // The blanks that pad the initial name are not shown.
        EXPECT_EQ(boxes.seen()[0].field, u"wwwc.ini");
    }
    EXPECT_EQ(dialog.FileName(), chosen);

    BoxScript boxes;
    boxes.press(IDCANCEL);
    dialog.ShowOpen();
    EXPECT_EQ(dialog.FileName(), u"");
    EXPECT_EQ(boxes.unexpected(), 0);
}

TEST_F(Win32DialogBackendTest, ThePreviewDialogLeavesTheNameAloneOnACancel) {
    const Text chosen = existingFile("picture.bmp");
    dialog.CurrentDir(folder.root().u16string());
    dialog.FileName(u"before");
    {
        BoxScript boxes;
        boxes.press(IDCANCEL);
        dialog.ShowPrevOpen();
        EXPECT_EQ(boxes.seen().size(), 1u);
    }
    EXPECT_EQ(dialog.FileName(), u"before");

    BoxScript boxes;
    boxes.type(kFileNameCombo, chosen);
    dialog.ShowPrevOpen();
    EXPECT_EQ(dialog.FileName(), chosen);
}

TEST_F(Win32DialogBackendTest, TheColourDialogStartsOnTheColourAndACancelIsMinusOne) {
    dialog.Color(0x0000FF);
    {
        BoxScript boxes;
        boxes.press(IDOK);
        dialog.ShowColor();
        EXPECT_EQ(boxes.seen().size(), 1u);
    }
    EXPECT_EQ(dialog.Color(), 0x0000FF);

    BoxScript boxes;
    boxes.press(IDCANCEL);
    dialog.ShowColor();
    EXPECT_EQ(dialog.Color(), -1);
}

TEST_F(Win32DialogBackendTest, TheFontDialogReturnsTheFontItStartedOn) {
    const Text face = installedFace();
    ASSERT_FALSE(face.empty());
    dialog.FontName(face);
    dialog.FontSize(10);
    dialog.FontBold(true);
    {
        BoxScript boxes;
        boxes.press(IDOK);
        dialog.ShowFont();
        EXPECT_EQ(boxes.seen().size(), 1u);
    }
    EXPECT_EQ(dialog.FontName(), face);
    EXPECT_EQ(dialog.FontSize(), 10);
    EXPECT_TRUE(dialog.FontBold());
    EXPECT_FALSE(dialog.FontItalic());

    BoxScript boxes;
    boxes.press(IDCANCEL);
    dialog.ShowFont();
    EXPECT_EQ(dialog.FontName(), u"");
    EXPECT_EQ(dialog.FontSize(), 10);
}

// Wine's own modules say which Wine runs them.
bool underWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

TEST_F(Win32DialogBackendTest, TheShellsIconPickerReturnsFileAndIndex) {
    const Text shell = u"C:\\windows\\system32\\shell32.dll";
    dialog.IconFile(Text(261, u'x'));
    EXPECT_THROW(dialog.ShowIcon(), std::invalid_argument);
    EXPECT_EQ(dialog.IconFile().size(), 261u);

    dialog.IconFile(shell);
    dialog.IconIndex(3);
    if (underWine()) {
        // Wine 8's picker cannot make its dialog and says so with -1: an error that reaches
        // the caller, the properties as they were.
        EXPECT_THROW(dialog.ShowIcon(), std::runtime_error);
        EXPECT_EQ(dialog.IconFile(), shell);
        return;
    }
    {
        BoxScript boxes;
        boxes.press(IDOK);
        dialog.ShowIcon();
        EXPECT_EQ(boxes.seen().size(), 1u);
    }
    EXPECT_FALSE(dialog.IconFile().empty());
    EXPECT_EQ(dialog.IconIndex(), 3);

    BoxScript boxes;
    boxes.press(IDCANCEL);
    dialog.ShowIcon();
    EXPECT_EQ(dialog.IconFile(), u"");
}

} // namespace
