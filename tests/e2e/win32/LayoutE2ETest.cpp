// Every caption of the main window and the settings window shows whole, at 96, 120 and 144 dpi:
// each label and check box is at least as large as its text in its own face, lies inside the
// window's client area, and no other control covers it.
//
// Wine takes the DPI from the registry when a program starts, so the test sets it for each DPI
// in turn and runs itself again with the measuring part alone (TRELVY_E2E_DPI names the DPI):
// that copy, trelvy.exe and the faces it measures with all see the same DPI. Built into two
// test programs, one run in the C locale and one in a Japanese one (code page 932), whose faces
// differ; each names the suite after its locale.
#include "support/Ids.h"
#include "support/Session.h"
#include "support/Wine.h"

#include <optional>
#include <sstream>

#ifndef TRELVY_LAYOUT_SUITE
#define TRELVY_LAYOUT_SUITE LayoutE2ETest
#endif

namespace e2e {
namespace {

constexpr wchar_t kDpiVariable[] = L"TRELVY_E2E_DPI";
constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";

std::string narrow(const std::wstring& text) {
    std::string bytes(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(),
                                                                   static_cast<int>(text.size()),
                                                                   nullptr, 0, nullptr, nullptr)),
                      '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                        static_cast<int>(bytes.size()), nullptr, nullptr);
    return bytes;
}

// The DPI that this run measures at; none in the run that sets the DPIs.
std::optional<int> measuringDpi() {
    wchar_t value[16] = {};
    if (!GetEnvironmentVariableW(kDpiVariable, value, 16))
        return std::nullopt;
    return _wtoi(value);
}

// HKCU\Control Panel\Desktop\LogPixels, Wine's DPI for the programs started after it is set;
// put back as it was when the object goes.
class LogPixels {
public:
    LogPixels() {
        DWORD size = sizeof m_before;
        m_had = RegGetValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels", RRF_RT_REG_DWORD,
                             nullptr, &m_before, &size) == ERROR_SUCCESS;
    }
    ~LogPixels() {
        if (m_had)
            set(static_cast<int>(m_before));
        else
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels");
    }
    LogPixels(const LogPixels&) = delete;
    LogPixels& operator=(const LogPixels&) = delete;

    static bool set(int dpi) {
        const DWORD value = static_cast<DWORD>(dpi);
        return RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels", REG_DWORD, &value,
                               sizeof value) == ERROR_SUCCESS;
    }

private:
    DWORD m_before = 0;
    bool m_had = false;
};

// This test program again, running this test alone at dpi; its output goes where ours does.
DWORD runAt(int dpi) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::wstring filter =
        L"--gtest_filter=" +
        std::wstring(test->test_suite_name(),
                     test->test_suite_name() + strlen(test->test_suite_name())) +
        L"." + std::wstring(test->name(), test->name() + strlen(test->name()));
    Program copy(self, {filter}, {}, {{kDpiVariable, std::to_wstring(dpi)}});
    if (!copy.started())
        return 99;
    return copy.waitForExit(Millis(120000)).value_or(98);
}

// A control's rectangle in its window's client coordinates.
RECT placeOf(HWND control, HWND window) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

class TRELVY_LAYOUT_SUITE : public Session {
protected:
    void SetUp() override {
        if (!measuringDpi())
            return; // the run that sets the DPIs starts no program of its own
        Session::SetUp();
    }

    // The faces that trelvy.exe's controls are drawn in: the templates' font as the dialog
    // manager makes it (from a copy of the template, made here at the same DPI), and the
    // version labels' face as the main window makes it.
    void makeFaces(int dpi) {
        const HMODULE program = LoadLibraryExW(
            exe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(program, nullptr);
        const HWND copy = CreateDialogParamW(
            program, MAKEINTRESOURCEW(IDD_FRMSET), nullptr,
            [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
        ASSERT_NE(copy, nullptr);
        LOGFONTW face{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(copy, WM_GETFONT, 0, 0)), sizeof face,
                   &face);
        DestroyWindow(copy);
        FreeLibrary(program);
        m_dialogFont = CreateFontIndirectW(&face);
        m_versionFont =
            CreateFontW(-MulDiv(825, dpi, 7200), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                        SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        VARIABLE_PITCH | FF_SWISS, L"ＭＳ Ｐゴシック");
    }
    void TearDown() override {
        Session::TearDown();
        if (m_dialogFont)
            DeleteObject(m_dialogFont);
        if (m_versionFont)
            DeleteObject(m_versionFont);
    }

    // Every caption of window against its text in its face; what does not fit, one line each.
    void expectCaptionsWhole(HWND window, const char* which) {
        RECT client{};
        GetClientRect(window, &client);
        std::vector<HWND> controls;
        for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (IsWindowVisible(c))
                controls.push_back(c);
        }
        const HDC dc = GetDC(nullptr);
        for (const HWND control : controls) {
            const std::wstring kind = ui::className(control);
            const LONG style = GetWindowLongW(control, GWL_STYLE);
            const bool checkBox = kind == L"Button" && ((style & BS_TYPEMASK) == BS_AUTOCHECKBOX ||
                                                        (style & BS_TYPEMASK) == BS_CHECKBOX);
            const std::wstring text = ui::text(control);
            if ((kind != L"Static" && !checkBox) || text.empty())
                continue;
            const int id = GetDlgCtrlID(control);
            const bool version = id == frmMain::lblVersion0 || id == frmMain::lblVersion1;
            SelectObject(dc, version ? m_versionFont : m_dialogFont);
            RECT needed{0, 0, 0, 0};
            const bool oneLine = text.find(L'\n') == std::wstring::npos;
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed,
                      DT_CALCRECT | (oneLine ? DT_SINGLELINE : 0) |
                          (kind == L"Static" && (style & SS_NOPREFIX) ? DT_NOPREFIX : 0));
            int width = needed.right;
            // A check box's caption stands right of its box.
            if (checkBox)
                width += GetSystemMetrics(SM_CXMENUCHECK) + 2 * GetSystemMetrics(SM_CXEDGE);
            const RECT r = placeOf(control, window);
            std::ostringstream where;
            where << which << ", \"" << narrow(text) << "\" at " << r.left << "," << r.top << " "
                  << r.right - r.left << "x" << r.bottom - r.top;
            EXPECT_LE(width, r.right - r.left) << where.str() << ": its text is wider";
            EXPECT_LE(needed.bottom, r.bottom - r.top) << where.str() << ": its text is taller";
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right &&
                        r.bottom <= client.bottom)
                << where.str() << ": outside the client area " << client.right << "x"
                << client.bottom;
            for (const HWND other : controls) {
                const int otherId = GetDlgCtrlID(other);
                // The version's two copies lie one over the other, by design.
                if (other == control || (version && (otherId == frmMain::lblVersion0 ||
                                                     otherId == frmMain::lblVersion1)))
                    continue;
                RECT overlap{};
                const RECT o = placeOf(other, window);
                EXPECT_FALSE(IntersectRect(&overlap, &r, &o))
                    << where.str() << ": covered by \"" << narrow(ui::text(other)) << "\" ("
                    << narrow(ui::className(other)) << ") at " << o.left << "," << o.top << " "
                    << o.right - o.left << "x" << o.bottom - o.top;
            }
        }
        ReleaseDC(nullptr, dc);
    }

    HFONT m_dialogFont = nullptr;
    HFONT m_versionFont = nullptr;
};

TEST_F(TRELVY_LAYOUT_SUITE, EveryCaptionShowsWholeAt96And120And144Dpi) {
    const std::optional<int> dpi = measuringDpi();
    if (!dpi) {
        if (!wine::running())
            GTEST_SKIP() << "the DPI is set as Wine reads it";
        if (!wine::haveDisplay())
            GTEST_SKIP() << "needs an X server for Wine's windows (run under xvfb-run)";
        const LogPixels restore;
        for (const int each : {96, 120, 144}) {
            SCOPED_TRACE(std::to_string(each) + " dpi");
            ASSERT_TRUE(LogPixels::set(each));
            EXPECT_EQ(runAt(each), 0u) << "the captions at " << each << " dpi (see above)";
        }
        return;
    }

    const HDC screen = GetDC(nullptr);
    ASSERT_EQ(GetDeviceCaps(screen, LOGPIXELSY), *dpi) << "Wine did not take the DPI";
    ReleaseDC(nullptr, screen);
    ASSERT_NO_FATAL_FAILURE(makeFaces(*dpi));
    setUpProfiles();
    step("the main window at " + std::to_string(*dpi) + " dpi");
    start();
    const HWND main = waitForMainWindow();
    ASSERT_NE(main, nullptr);
    expectCaptionsWhole(main, "the main window");
    step("the settings window");
    ASSERT_TRUE(ui::clickPosted(main, frmMain::cmdSet));
    const HWND window = waitForSettings();
    ASSERT_NE(window, nullptr);
    expectCaptionsWhole(window, "the settings window");
}

} // namespace
} // namespace e2e
