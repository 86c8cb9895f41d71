// What the program does with a display server that is not there yet, and with an error the
// display server reports after the fact.
#pragma once

namespace platform {

// To be called before video starts. On X11, SDL wakes its own event wait by sending an event to
// the window over a second connection; when the window is destroyed before the server handles
// that send (the program ends right after the event that woke it), the server answers it with
// BadWindow, and Xlib's default handler would end the program with status 1 while SDL closes
// that connection. Only that error is passed over; every other goes on to the handler that was
// there before. Does nothing on other systems.
void PassOverSendsToDestroyedWindows();

// To be called before video starts. On X11 a server started together with the program (a session
// coming up, a test's Xvfb) may not take connections yet when the program starts; SDL would then
// find no X11 and the start fail. While the server that DISPLAY names cannot be reached, this
// tries again for up to three seconds. Returns at once where DISPLAY is unset or empty, and does
// nothing on other systems.
void WaitForDisplayServer();

} // namespace platform
