// X11Desktop.cpp: the window icon's sizes and the end of the startup notification on X11.
#include "X11Desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>

namespace dv::x11 {
namespace {

// Borrowed handles to the display connection and window SDL already uses. x11Window() fills them
// for each public function below, which must not close or destroy either.
struct X11Window {
    Display* display = nullptr;
    Window window = 0;
};

// Succeeds only if SDL reports the X11 subsystem and both handles are set; callers read `out` only
// after true.
bool x11Window(SDL_Window* window, X11Window& out) {
    if (window == nullptr) return false;
    SDL_SysWMinfo info;
    // SDL checks this version before it fills the struct, so it has to be set before the query.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
    out.display = info.info.x11.display;
    out.window = info.info.x11.window;
    return out.display != nullptr && out.window != 0;
}

}  // namespace

bool setIconSizes(SDL_Window* window, const std::vector<IconImage>& icons) {
    X11Window x;
    if (!x11Window(window, x)) return false;
    // Xlib takes 32-bit property items as longs: per size its width, its height, then its
    // pixels as 0xAARRGGBB, rows top to bottom.
    std::vector<unsigned long> data;
    for (const IconImage& icon : icons) {
        const size_t pixels = static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height);
        // A malformed picture is skipped without dropping the others. A 16x16 icon needs exactly
        // 1024 bytes and adds 258 items: two for its size, 256 for its pixels.
        if (icon.width <= 0 || icon.height <= 0 || icon.rgba.size() != pixels * 4) continue;
        data.push_back(static_cast<unsigned long>(icon.width));
        data.push_back(static_cast<unsigned long>(icon.height));
        for (size_t i = 0; i < pixels; ++i) {
            const uint8_t* p = &icon.rgba[i * 4];
            // RGBA bytes 11 22 33 FF (hex) become 0xFF112233.
            data.push_back((static_cast<unsigned long>(p[3]) << 24) | (static_cast<unsigned long>(p[0]) << 16) |
                           (static_cast<unsigned long>(p[1]) << 8) | p[2]);
        }
    }
    // With no usable picture, the property already on the window is left alone.
    if (data.empty()) return false;
    const Atom netWmIcon = XInternAtom(x.display, "_NET_WM_ICON", False);
    XChangeProperty(x.display, x.window, netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    // Xlib buffers requests; without the flush the change could wait until some later call sends
    // it.
    XFlush(x.display);
    return true;
}

std::string startupRemoveMessage(const std::string& startupId) {
    std::string quoted = "\"";
    for (char c : startupId) {
        // The escape goes in before the character, so the id a"b gives remove: ID="a\"b".
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return "remove: ID=" + quoted + "\"";
}

bool markStartup(SDL_Window* window, const std::string& startupId) {
    X11Window x;
    if (startupId.empty() || !x11Window(window, x)) return false;
    const Atom utf8 = XInternAtom(x.display, "UTF8_STRING", False);
    XChangeProperty(x.display, x.window, XInternAtom(x.display, "_NET_STARTUP_ID", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(startupId.data()), static_cast<int>(startupId.size()));
    XFlush(x.display);
    return true;
}

// Sends the removal message in pieces from a temporary window. True means the requests were sent,
// not that anyone received them.
bool completeStartup(SDL_Window* window, const std::string& startupId) {
    X11Window x;
    if (startupId.empty() || !x11Window(window, x)) return false;
    Display* d = x.display;

    XWindowAttributes where;
    // The broadcast goes to the root of the window's own screen; the default root serves only if
    // the attribute query fails.
    const Window root = XGetWindowAttributes(d, x.window, &where) != 0 ? where.root : DefaultRootWindow(d);
    XSetWindowAttributes attributes{};
    // Keeps the window manager from managing this helper window, which is never mapped.
    attributes.override_redirect = True;
    attributes.event_mask = PropertyChangeMask | StructureNotifyMask;
    const Window sender = XCreateWindow(d, root, -100, -100, 1, 1, 0, CopyFromParent, CopyFromParent, CopyFromParent,
                                        CWOverrideRedirect | CWEventMask, &attributes);
    const Atom begin = XInternAtom(d, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(d, "_NET_STARTUP_INFO", False);
    const std::string message = startupRemoveMessage(startupId);
    const size_t length = message.size() + 1;  // the terminating NUL ends the message
    constexpr size_t kChunk = 20;
    // A 30-character id without escapes makes 44 bytes with the NUL, sent as 20, 20 and 4. Only
    // the first piece carries the begin atom.
    for (size_t offset = 0; offset < length; offset += kChunk) {
        // Zeroed for each piece, so the unused tail of the last one holds NULs.
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.display = d;
        e.xclient.window = sender;
        e.xclient.message_type = offset == 0 ? begin : more;
        e.xclient.format = 8;
        std::memcpy(e.xclient.data.b, message.c_str() + offset, std::min(kChunk, length - offset));
        XSendEvent(d, root, False, PropertyChangeMask, &e);
    }
    XDestroyWindow(d, sender);
    XFlush(d);
    return true;
}

}  // namespace dv::x11
