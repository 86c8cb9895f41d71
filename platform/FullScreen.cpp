// X11: exclusive full screen in the desktop's own mode changes nothing on the display.
#include "platform/FullScreen.h"

namespace platform {

FullScreenWay FullScreenOnFittingDesktop() {
    return FullScreenWay::ExclusiveMode;
}

bool PlaceWindowBeforeModeSwitch() {
    return true;
}

} // namespace platform
