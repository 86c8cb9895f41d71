/*
 * Each idle pass calls the onTimer handler if one is set.
 */
#include "screen/FrameTimer.h"

namespace screen {

void FrameTimer::idle() {
    if (onTimer)
        onTimer();
}

} // namespace screen
