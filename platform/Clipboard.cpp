// X11 and the other systems SDL drives but Windows: on X11 the clipboard's text is read with its
// length (SDL's call gives a C string, which ends at a NUL the text may hold); the rest is SDL's.
#include "platform/ClipboardSystem.h"

#include "platform/Sdl.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <climits>
#include <memory>
#include <string_view>

namespace platform {

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
struct XFreer {
    void operator()(unsigned char* data) const { XFree(data); }
};

// How long the clipboard's owner has to answer, as SDL waits.
constexpr auto kAnswerTime = std::chrono::seconds(1);

// The CLIPBOARD selection as UTF-8, every byte of it, asked for on a connection of its own. While
// waiting for the answer SDL's events are pumped, so that when this program owns the clipboard
// its SDL window answers. Empty when the clipboard holds no text, the owner does not answer in
// time or sends the text in pieces (INCR: only texts far longer than any paste of cells).
std::string X11ClipboardText() {
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display)
        return {};
    Display* const connection = display.get();
    const Atom clipboard = XInternAtom(connection, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(connection, "UTF8_STRING", False);
    const Atom incremental = XInternAtom(connection, "INCR", False);
    const Atom property = XInternAtom(connection, "PELKAR_CLIPBOARD", False);
    if (XGetSelectionOwner(connection, clipboard) == None)
        return {};
    // Closing the connection destroys the window.
    const Window window =
        XCreateSimpleWindow(connection, DefaultRootWindow(connection), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(connection, clipboard, utf8, property, window, CurrentTime);
    XFlush(connection);
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
    XEvent event{};
    for (;;) {
        bool answered = false;
        while (!answered && XPending(connection) > 0) {
            XNextEvent(connection, &event);
            answered = event.type == SelectionNotify && event.xselection.requestor == window;
        }
        if (answered)
            break;
        if (std::chrono::steady_clock::now() >= deadline)
            return {};
        SDL_PumpEvents();
        pollfd wait{ConnectionNumber(connection), POLLIN, 0};
        poll(&wait, 1, 5);
    }
    if (event.xselection.property == None)
        return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(connection, window, property, 0, LONG_MAX / 4, True, AnyPropertyType,
                           &type, &format, &count, &remaining, &data) != Success)
        return {};
    const std::unique_ptr<unsigned char, XFreer> owned(data);
    if (type == incremental || format != 8 || data == nullptr)
        return {};
    return std::string(reinterpret_cast<const char*>(data), count);
}

} // namespace

std::optional<std::string> SystemClipboardText() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::string_view(driver) == "x11")
        return X11ClipboardText();
    return std::nullopt;
}

bool SetSystemClipboardText(std::string_view) {
    return false;
}

} // namespace platform
