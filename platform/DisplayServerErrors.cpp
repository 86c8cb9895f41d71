#include "platform/DisplayServerErrors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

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
    if (g_previousHandler == nullptr)
        g_previousHandler = XSetErrorHandler(HandleError);
}

} // namespace platform
