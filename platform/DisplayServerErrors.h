// What the program does with an error the display server reports after the fact.
#pragma once

namespace platform {

// To be called before video starts. On X11, SDL wakes its own event wait by sending an event to
// the window over a second connection; when the window is destroyed before the server handles
// that send (the program ends right after the event that woke it), the server answers it with
// BadWindow, and Xlib's default handler would end the program with status 1 while SDL closes
// that connection. Only that error is passed over; every other goes on to the handler that was
// there before. Does nothing on other systems.
void PassOverSendsToDestroyedWindows();

} // namespace platform
