// How this system makes full screen a window that already covers a desktop in the mode the
// editor wants (the switch the display leaves for after the first frame).
#pragma once

namespace platform {

// How a window goes full screen.
enum class FullScreenWay {
    // Exclusive full screen in the mode chosen: with the mode already set, the display changes
    // nothing.
    ExclusiveMode,
    // Full screen over the desktop as it is, leaving the display mode alone: the exclusive switch
    // would change the mode to itself, which blocks the program meanwhile.
    DesktopAsItIs,
};

FullScreenWay FullScreenOnFittingDesktop();

} // namespace platform
