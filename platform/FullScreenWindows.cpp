// Windows: SDL's exclusive full screen always calls ChangeDisplaySettingsEx, also for the mode
// the desktop already has. That call blocks the program for a good part of a second under Wine,
// and Wine then puts the pointer back where it saw it last, undoing every move made meanwhile.
// A desktop in the right mode only needs the window over it.
#include "platform/FullScreen.h"

namespace platform {

FullScreenWay FullScreenOnFittingDesktop() {
    return FullScreenWay::DesktopAsItIs;
}

bool PlaceWindowBeforeModeSwitch() {
    return false;
}

} // namespace platform
