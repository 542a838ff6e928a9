// A stand-in for WWWC in tests: one top-level X window of class "WWWCWindowClass" that closes
// on WM_DELETE_WINDOW the way a real program does, saving its settings on the way out.
//
// fakewwwc [--class NAME] [--class-as-instance] [--wine EXE] [--no-delete-protocol]
//          [--ignore-close] [--save-delay-ms N] [--ini PATH] [--frames N]
//          [--publish-client-list] [--ime-window] [--hidden-sibling] [--dialog] [--unmapped]
//          [--override-redirect] [--transient] [--pid N]
//
//   --class NAME            WM_CLASS class name (default WWWCWindowClass)
//   --class-as-instance     put the name in WM_CLASS's instance part, "fakewwwc" in its class
//   --wine EXE              name the windows as Wine does: EXE in lower case, in both parts
//   --no-delete-protocol    do not take part in WM_DELETE_WINDOW
//   --ignore-close          take part, but ignore the request
//   --save-delay-ms N       time spent "saving" before the window goes (default 300)
//   --ini PATH              on close, rewrite PATH with the [PROXY] values below
//   --frames N              wrap the window in N plain parent windows, as a window manager
//                           wraps clients in frames (default 0)
//   --pid N                 say that process N owns the windows (_NET_WM_PID)
//   --publish-client-list   act as the window manager: list the window in the root's
//                           _NET_CLIENT_LIST while running
//   Other windows of the same WM_CLASS, made before the main window (earlier in the stacking
//   order), as a Win32 program under Wine has them:
//   --ime-window            an unmapped override-redirect 1x1 window (Wine's "Default IME")
//   --hidden-sibling        an unmapped top-level window that is never shown
//   --dialog                a mapped window transient for the main window
//   The main window itself:
//   --unmapped              never mapped (a program that starts hidden)
//   --override-redirect     override-redirect
//   --transient             transient for the root window
//
// Prints "window <id>" and then "ready" on stdout once the window is mapped (or made, when it
// stays unmapped). Exits 0 after a close request, 2 on bad arguments, 1 when the X connection
// fails or is cut.

#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The values a real WWWC would save; tests compare the file against them.
constexpr char kSavedIni[] = "[PROXY]\r\n"
                             "Proxy=1\r\n"
                             "pServer=fake.example\r\n"
                             "pPort=8080\r\n"
                             "pNoCache=0\r\n"
                             "pUsePass=1\r\n"
                             "pUser=fakeuser\r\n"
                             "pPass=fakepass\r\n";

struct Options {
    std::string className = "WWWCWindowClass";
    std::string instance; // empty: "fakewwwc", or the class with --class-as-instance
    bool classAsInstance = false;
    bool deleteProtocol = true;
    bool ignoreClose = false;
    int saveDelayMs = 300;
    std::string ini;
    int frames = 0;
    bool publishClientList = false;
    bool imeWindow = false;
    bool hiddenSibling = false;
    bool dialog = false;
    bool unmapped = false;
    bool overrideRedirect = false;
    bool transient = false;
    int pid = 0;
};

bool parseInt(const char* text, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 100000) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--class" && hasValue) {
            o.className = argv[++i];
        } else if (arg == "--class-as-instance") {
            o.classAsInstance = true;
        } else if (arg == "--no-delete-protocol") {
            o.deleteProtocol = false;
        } else if (arg == "--ignore-close") {
            o.ignoreClose = true;
        } else if (arg == "--save-delay-ms" && hasValue) {
            if (!parseInt(argv[++i], o.saveDelayMs)) {
                return false;
            }
        } else if (arg == "--ini" && hasValue) {
            o.ini = argv[++i];
        } else if (arg == "--frames" && hasValue) {
            if (!parseInt(argv[++i], o.frames) || o.frames > 10) {
                return false;
            }
        } else if (arg == "--publish-client-list") {
            o.publishClientList = true;
        } else if (arg == "--wine" && hasValue) {
            std::string exe = argv[++i];
            for (char& ch : exe) {
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            }
            o.className = exe;
            o.instance = exe;
        } else if (arg == "--ime-window") {
            o.imeWindow = true;
        } else if (arg == "--pid" && hasValue) {
            if (!parseInt(argv[++i], o.pid)) {
                return false;
            }
        } else if (arg == "--hidden-sibling") {
            o.hiddenSibling = true;
        } else if (arg == "--dialog") {
            o.dialog = true;
        } else if (arg == "--unmapped") {
            o.unmapped = true;
        } else if (arg == "--override-redirect") {
            o.overrideRedirect = true;
        } else if (arg == "--transient") {
            o.transient = true;
        } else {
            return false;
        }
    }
    return true;
}

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

bool writeIni(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        return false;
    }
    const bool written = std::fwrite(kSavedIni, 1, sizeof kSavedIni - 1, f) == sizeof kSavedIni - 1;
    return std::fclose(f) == 0 && written;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "fakewwwc: bad arguments\n");
        return 2;
    }
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "fakewwwc: cannot open the display\n");
        xcb_disconnect(c);
        return 1;
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i) {
        xcb_screen_next(&it);
    }
    const xcb_screen_t* screen = it.data;

    const std::string instance =
        !o.instance.empty() ? o.instance : (o.classAsInstance ? o.className : "fakewwwc");
    const std::string klass = o.classAsInstance ? "fakewwwc" : o.className;
    const std::string wmClass = instance + '\0' + klass + '\0';
    const xcb_atom_t pidAtom = o.pid ? internAtom(c, "_NET_WM_PID") : xcb_atom_t{XCB_ATOM_NONE};
    const auto name = [&](xcb_window_t w, const char* title) {
        xcb_icccm_set_wm_class(c, w, static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
        if (pidAtom != XCB_ATOM_NONE) {
            const auto pid = static_cast<std::uint32_t>(o.pid);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, pidAtom, XCB_ATOM_CARDINAL, 32, 1,
                                &pid);
        }
        xcb_icccm_set_wm_name(c, w, XCB_ATOM_STRING, 8,
                              static_cast<std::uint32_t>(std::strlen(title)), title);
    };
    const auto create = [&](xcb_window_t w, xcb_window_t parent, std::uint16_t size,
                            bool overrideRedirect) {
        const std::uint32_t values[] = {overrideRedirect ? 1u : 0u,
                                        XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, parent, 0, 0, size, size, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    };

    // Frames from the outside in, then the window itself inside the innermost one.
    std::vector<xcb_window_t> chain;
    for (int i = 0; i <= o.frames; ++i) {
        chain.push_back(xcb_generate_id(c));
    }
    const xcb_window_t window = chain.back();
    const xcb_window_t topLevel = chain.front();

    // The program's other windows come first, below the main window in the stacking order.
    if (o.imeWindow) {
        const xcb_window_t ime = xcb_generate_id(c);
        create(ime, screen->root, 1, true);
        name(ime, "Default IME");
    }
    if (o.hiddenSibling) {
        const xcb_window_t sibling = xcb_generate_id(c);
        create(sibling, screen->root, 100, false);
        name(sibling, "fakewwwc hidden");
    }
    if (o.dialog) {
        const xcb_window_t dialog = xcb_generate_id(c);
        create(dialog, screen->root, 100, false);
        name(dialog, "fakewwwc dialog");
        xcb_icccm_set_wm_transient_for(c, dialog, window);
        xcb_map_window(c, dialog);
    }

    xcb_window_t parent = screen->root;
    for (const xcb_window_t w : chain) {
        create(w, parent, 200, w == window && o.overrideRedirect);
        parent = w;
    }
    name(window, "fakewwwc");
    if (o.transient) {
        xcb_icccm_set_wm_transient_for(c, window, screen->root);
    }

    const xcb_atom_t protocols = internAtom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = internAtom(c, "WM_DELETE_WINDOW");
    if (o.deleteProtocol) {
        xcb_atom_t list[] = {deleteWindow};
        xcb_icccm_set_wm_protocols(c, window, protocols, 1, list);
    }
    const xcb_atom_t clientList =
        o.publishClientList ? internAtom(c, "_NET_CLIENT_LIST") : xcb_atom_t{XCB_ATOM_NONE};

    if (o.unmapped) {
        // Nothing will be mapped: ready once the server has made the windows.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        std::printf("window %u\nready\n", static_cast<unsigned>(window));
        std::fflush(stdout);
    } else {
        // Inner windows first, so the top-level's map completes the picture.
        for (auto w = chain.rbegin(); w != chain.rend(); ++w) {
            xcb_map_window(c, *w);
        }
    }
    xcb_flush(c);

    for (;;) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_wait_for_event(c),
                                                                         &std::free);
        if (!event) {
            // Our client was disconnected: the way a program without WM_DELETE_WINDOW closes.
            xcb_disconnect(c);
            return 1;
        }
        const auto type = event->response_type & 0x7f;
        if (type == XCB_MAP_NOTIFY &&
            reinterpret_cast<xcb_map_notify_event_t*>(event.get())->window == topLevel) {
            if (clientList != XCB_ATOM_NONE) {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, clientList,
                                    XCB_ATOM_WINDOW, 32, 1, &window);
                xcb_flush(c);
            }
            std::printf("window %u\nready\n", static_cast<unsigned>(window));
            std::fflush(stdout);
        } else if (type == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event.get());
            if (message->type != protocols || message->data.data32[0] != deleteWindow ||
                o.ignoreClose) {
                continue;
            }
            // Saving takes a while; the window goes only when the settings are on disk.
            std::this_thread::sleep_for(std::chrono::milliseconds(o.saveDelayMs));
            int status = 0;
            if (!o.ini.empty() && !writeIni(o.ini)) {
                std::fprintf(stderr, "fakewwwc: cannot write %s\n", o.ini.c_str());
                status = 1;
            }
            if (clientList != XCB_ATOM_NONE) {
                xcb_delete_property(c, screen->root, clientList);
            }
            xcb_destroy_window(c, topLevel);
            xcb_flush(c);
            xcb_disconnect(c);
            return status;
        }
    }
}
