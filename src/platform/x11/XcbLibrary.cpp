#include "platform/x11/XcbLibrary.h"

#include <dlfcn.h>

namespace platform::x11 {

namespace {

const XcbCalls* load() {
    // Never unloaded: connections and replies made through it live until the program ends.
    void* library = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    static XcbCalls calls;
    bool complete = true;
#define TRELVY_XCB_LOOKUP(name)                                                                    \
    calls.name = reinterpret_cast<decltype(calls.name)>(::dlsym(library, "xcb_" #name));           \
    complete = complete && calls.name != nullptr;
    TRELVY_XCB_CALLS(TRELVY_XCB_LOOKUP)
#undef TRELVY_XCB_LOOKUP
    return complete ? &calls : nullptr;
}

} // namespace

const XcbCalls* loadXcb() {
    static const XcbCalls* const loaded = load();
    return loaded;
}

} // namespace platform::x11
