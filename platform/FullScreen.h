// How this system makes full screen a window that already covers a desktop in the mode the
// editor wants (the switch the display leaves for after the first frame), and whether a window
// is placed for the mode before the switch.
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

// Whether a window switched to full screen is first given the chosen mode's size at the
// display's top-left corner. On X11 with no window manager nothing moves it when the mode
// changes. On Windows the switch places the window itself, and a size and a move asked for
// first can reach it after the switch: under Wine, once a refused mode switch has made the
// window full screen over the desktop instead, the window manager's answer to them shrinks it.
bool PlaceWindowBeforeModeSwitch();

} // namespace platform
