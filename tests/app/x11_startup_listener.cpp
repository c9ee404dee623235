// x11_startup_listener: what a launcher hears of startup notification. Listens on the root
// window of $DISPLAY for _NET_STARTUP_INFO_BEGIN / _NET_STARTUP_INFO client messages, joins
// each sender's 20-byte pieces and prints every whole message on a line of its own. Prints
// "listening" once it hears, then runs until killed or SECONDS have passed.
//
//   x11_startup_listener SECONDS > messages.txt &
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>

#include <sys/select.h>

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        std::fprintf(stderr, "x11_startup_listener: cannot open the display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, PropertyChangeMask);
    const Atom begin = XInternAtom(d, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(d, "_NET_STARTUP_INFO", False);
    XSync(d, False);
    std::printf("listening\n");
    std::fflush(stdout);
    std::map<Window, std::string> pending;
    const std::time_t end = std::time(nullptr) + static_cast<std::time_t>(seconds);
    while (std::time(nullptr) < end) {
        if (XPending(d) == 0) {
            const int fd = ConnectionNumber(d);
            fd_set in;
            FD_ZERO(&in);
            FD_SET(fd, &in);
            timeval wait{0, 200000};
            select(fd + 1, &in, nullptr, nullptr, &wait);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        if (e.type != ClientMessage || e.xclient.format != 8) continue;
        if (e.xclient.message_type != begin && e.xclient.message_type != more) continue;
        std::string& text = pending[e.xclient.window];
        if (e.xclient.message_type == begin) text.clear();
        const char* piece = e.xclient.data.b;
        const size_t length = strnlen(piece, 20);
        text.append(piece, length);
        if (length < 20) {  // the NUL: the message is whole
            std::printf("%s\n", text.c_str());
            std::fflush(stdout);
            pending.erase(e.xclient.window);
        }
    }
    XCloseDisplay(d);
    return 0;
}
