#include "screen/FrameTimer.h"

namespace screen {

void DXTimer::idle() {
    if (onTimer)
        onTimer();
}

} // namespace screen
