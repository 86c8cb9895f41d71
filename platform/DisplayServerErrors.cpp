/*
 * On X11, drops only the BadWindow answers to SendEvent requests and passes every other error to
 * the handler it replaced. It also polls the display server until a connection opens or three
 * seconds pass.
 */
#include "platform/DisplayServerErrors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace platform {

namespace {

XErrorHandler g_previousHandler = nullptr;

int HandleError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent)
        return 0;
    return g_previousHandler != nullptr ? g_previousHandler(display, error) : 0;
}

} // namespace

void PassOverSendsToDestroyedWindows() {
    // Guarded so that a second call cannot record HandleError as its own predecessor, which would
    // make it call itself.
    if (g_previousHandler == nullptr)
        g_previousHandler = XSetErrorHandler(HandleError);
}

void WaitForDisplayServer() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (;;) {
        if (::Display* display = XOpenDisplay(nullptr)) {
            XCloseDisplay(display);
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return; // SDL's own start then says what it finds
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

} // namespace platform
