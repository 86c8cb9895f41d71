/*
 * Each idle pass calls the onTimer handler, if set, with 0.
 */
#include "screen/DXTimer.h"

namespace screen {

void DXTimer::idle() {
    if (onTimer)
        onTimer(0);
}

} // namespace screen
