// A stand-in for WWWC in tests: one top-level X window of class "WWWCWindowClass" that closes
// on WM_DELETE_WINDOW the way a real program does, saving its settings on the way out.
//
// fakewwwc [--class NAME] [--class-as-instance] [--no-delete-protocol] [--ignore-close]
//          [--save-delay-ms N] [--ini PATH] [--frames N] [--publish-client-list]
//
//   --class NAME            WM_CLASS class name (default WWWCWindowClass)
//   --class-as-instance     put the name in WM_CLASS's instance part, "fakewwwc" in its class
//   --no-delete-protocol    do not take part in WM_DELETE_WINDOW
//   --ignore-close          take part, but ignore the request
//   --save-delay-ms N       time spent "saving" before the window goes (default 300)
//   --ini PATH              on close, rewrite PATH with the [PROXY] values below
//   --frames N              wrap the window in N plain parent windows, as a window manager
//                           wraps clients in frames (default 0)
//   --publish-client-list   act as the window manager: list the window in the root's
//                           _NET_CLIENT_LIST while running
//
// Prints "window <id>" and then "ready" on stdout once the window is mapped. Exits 0 after
// a close request, 2 on bad arguments, 1 when the X connection fails or is cut.

#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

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
    bool classAsInstance = false;
    bool deleteProtocol = true;
    bool ignoreClose = false;
    int saveDelayMs = 300;
    std::string ini;
    int frames = 0;
    bool publishClientList = false;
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

    // Frames from the outside in, then the window itself inside the innermost one.
    std::vector<xcb_window_t> chain;
    xcb_window_t parent = screen->root;
    for (int i = 0; i <= o.frames; ++i) {
        const xcb_window_t w = xcb_generate_id(c);
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, parent, 0, 0, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                          &mask);
        chain.push_back(w);
        parent = w;
    }
    const xcb_window_t window = chain.back();
    const xcb_window_t topLevel = chain.front();

    const std::string instance = o.classAsInstance ? o.className : "fakewwwc";
    const std::string klass = o.classAsInstance ? "fakewwwc" : o.className;
    std::string wmClass = instance + '\0' + klass + '\0';
    xcb_icccm_set_wm_class(c, window, static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
    xcb_icccm_set_wm_name(c, window, XCB_ATOM_STRING, 8, 8, "fakewwwc");

    const xcb_atom_t protocols = internAtom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = internAtom(c, "WM_DELETE_WINDOW");
    if (o.deleteProtocol) {
        xcb_atom_t list[] = {deleteWindow};
        xcb_icccm_set_wm_protocols(c, window, protocols, 1, list);
    }
    const xcb_atom_t clientList =
        o.publishClientList ? internAtom(c, "_NET_CLIENT_LIST") : xcb_atom_t{XCB_ATOM_NONE};

    // Inner windows first, so the top-level's map completes the picture.
    for (auto w = chain.rbegin(); w != chain.rend(); ++w) {
        xcb_map_window(c, *w);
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
