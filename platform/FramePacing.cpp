/*
 * Turns a refresh rate into a frame interval and the whole milliseconds left before the next
 * present.
 */
#include "platform/FramePacing.h"

#include <algorithm>
#include <thread>

namespace platform {

void FramePacing::setRefreshRate(int framesPerSecond) {
    m_interval = std::chrono::microseconds(1000000 / framesPerSecond);
}

int FramePacing::waitBeforeFrame(Clock::time_point now) {
    const Clock::duration untilFrame = m_lastPresent + m_interval - now;
    // Only a remainder under 1 ms is slept here: with 16.67 ms left this returns 16, and the final
    // 0.67 ms is slept on a later call.
    if (untilFrame > Clock::duration::zero() && untilFrame < std::chrono::milliseconds(1))
        std::this_thread::sleep_for(untilFrame);
    return static_cast<int>(
        std::max<Clock::rep>(0, std::chrono::floor<std::chrono::milliseconds>(untilFrame).count()));
}

} // namespace platform
