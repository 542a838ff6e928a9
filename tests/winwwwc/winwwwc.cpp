// A stand-in for WWWC as its Linux users run it: a Win32 program under Wine. Its main window
// has the class "WWWCWindowClass" and the title "WWWC"; asked to close, it takes a moment to
// save its own PROXY values through the profile functions, as WWWC does, and then goes.
//
// wwwc.exe [--ini PATH] [--save-delay-ms N] [--ignore-close] [--modal] [--hidden]
//          [--class NAME]
//
//   --ini PATH         the file it saves into (a Windows path; default wwwc.ini beside the exe)
//   --save-delay-ms N  time spent before saving (default 500)
//   --ignore-close     ignore the close request: the window stays, nothing is saved
//   --modal            show a modal message box over the window at once, as WWWC does when it
//                      asks something; its window is disabled meanwhile
//   --hidden           never show the window
//   --class NAME       register another window class (another program)
//
// Its save writes the PROXY values below and "Saved=1" in section Main.
//
// Prints "ready" on stdout once its window exists (and is shown, unless hidden; with --modal,
// once the message box is up). Exits 0 after
// closing, 2 on bad arguments, 1 when it cannot create its window or save.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Options {
    std::string ini;
    int saveDelayMs = 500;
    bool ignoreClose = false;
    bool modal = false;
    bool hidden = false;
    std::string className = "WWWCWindowClass";
};

Options g_options;
int g_status = 0;

// What WWWC would save: its PROXY values, and a key of another section that tells a test the
// save happened even after the switch has overwritten PROXY.
const char* const kSaved[][3] = {
    {"PROXY", "Proxy", "1"},        {"PROXY", "pServer", "fake.example"},
    {"PROXY", "pPort", "8080"},     {"PROXY", "pNoCache", "0"},
    {"PROXY", "pUsePass", "1"},     {"PROXY", "pUser", "fakeuser"},
    {"PROXY", "pPass", "fakepass"}, {"Main", "Saved", "1"},
};

bool parseInt(const char* text, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 100000)
        return false;
    out = static_cast<int>(value);
    return true;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--ini" && hasValue) {
            o.ini = argv[++i];
        } else if (arg == "--save-delay-ms" && hasValue) {
            if (!parseInt(argv[++i], o.saveDelayMs))
                return false;
        } else if (arg == "--ignore-close") {
            o.ignoreClose = true;
        } else if (arg == "--modal") {
            o.modal = true;
        } else if (arg == "--hidden") {
            o.hidden = true;
        } else if (arg == "--class" && hasValue) {
            o.className = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

std::string defaultIni() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return "wwwc.ini";
    std::string text(path, length);
    const std::size_t slash = text.find_last_of("\\/");
    return text.substr(0, slash + 1) + "wwwc.ini";
}

bool save() {
    for (const auto& entry : kSaved) {
        if (!WritePrivateProfileStringA(entry[0], entry[1], entry[2], g_options.ini.c_str()))
            return false;
    }
    return true;
}

void announceReady() {
    std::printf("ready\n");
    std::fflush(stdout);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        if (g_options.ignoreClose)
            return 0;
        Sleep(static_cast<DWORD>(g_options.saveDelayMs));
        if (!save())
            g_status = 1;
        DestroyWindow(window);
        return 0;
    case WM_TIMER:
        // Run by the message box's own loop: the window is disabled by now.
        KillTimer(window, wParam);
        announceReady();
        return 0;
    case WM_DESTROY:
        PostQuitMessage(g_status);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (!parse(argc, argv, g_options)) {
        std::fprintf(stderr, "wwwc: bad arguments\n");
        return 2;
    }
    if (g_options.ini.empty())
        g_options.ini = defaultIni();

    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = g_options.className.c_str();
    if (!RegisterClassA(&windowClass))
        return 1;
    HWND window =
        CreateWindowA(g_options.className.c_str(), "WWWC", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                      CW_USEDEFAULT, 320, 200, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    if (!g_options.hidden) {
        ShowWindow(window, SW_SHOWNORMAL);
        UpdateWindow(window);
    }
    if (g_options.modal) {
        SetTimer(window, 1, 200, nullptr);
        MessageBoxA(window, "WWWC is busy.", "WWWC", MB_OK);
    } else {
        announceReady();
    }

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return g_status;
}
