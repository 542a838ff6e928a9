#pragma once

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace platform::x11 {

// libxcb's calls that this program makes, looked up when a display is first looked at: a
// switch or an option without a display then loads no X library at all.
#define TRELVY_XCB_CALLS(X)                                                                        \
    X(change_window_attributes)                                                                    \
    X(connect)                                                                                     \
    X(connection_has_error)                                                                        \
    X(discard_reply)                                                                               \
    X(disconnect)                                                                                  \
    X(flush)                                                                                       \
    X(get_file_descriptor)                                                                         \
    X(get_geometry)                                                                                \
    X(get_property)                                                                                \
    X(get_property_value)                                                                          \
    X(get_property_value_length)                                                                   \
    X(get_setup)                                                                                   \
    X(get_window_attributes)                                                                       \
    X(intern_atom)                                                                                 \
    X(kill_client)                                                                                 \
    X(poll_for_event)                                                                              \
    X(poll_for_reply)                                                                              \
    X(query_tree)                                                                                  \
    X(query_tree_children)                                                                         \
    X(query_tree_children_length)                                                                  \
    X(screen_next)                                                                                 \
    X(send_event)                                                                                  \
    X(setup_roots_iterator)                                                                        \
    X(translate_coordinates)

struct XcbCalls {
#define TRELVY_XCB_POINTER(name) decltype(&::xcb_##name) name = nullptr;
    TRELVY_XCB_CALLS(TRELVY_XCB_POINTER)
#undef TRELVY_XCB_POINTER
};

// Loads libxcb once, by its name in the system's library path as a linked library would be;
// null when it is not installed or lacks a call (there is then no X display for this program).
const XcbCalls* loadXcb();

// The calls of the loaded library: only where a connection exists, which loadXcb made possible.
inline const XcbCalls& xcb() {
    return *loadXcb();
}

} // namespace platform::x11
