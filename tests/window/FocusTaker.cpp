// A game's window as an SDL game without a window manager has it: focus_taker MARKER maps a
// window over the whole screen of $DISPLAY, takes the input focus with nowhere for it to go back
// to when the window goes (RevertToNone, as SDL sets it), writes MARKER once it has the focus,
// and ends, closing the window, once MARKER has been removed (or after a minute).
#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 3;
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(
        display, RootWindow(display, screen), 0, 0, DisplayWidth(display, screen),
        DisplayHeight(display, screen), 0, 0, WhitePixel(display, screen));
    XSelectInput(display, window, StructureNotifyMask);
    XMapRaised(display, window);
    for (XEvent event;;) {
        XNextEvent(display, &event);
        if (event.type == MapNotify)
            break;
    }
    XSetInputFocus(display, window, RevertToNone, CurrentTime);
    XSync(display, False);
    std::ofstream(argv[1]) << "focused\n";
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (::access(argv[1], F_OK) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return 0;
}
