// At most one present per refresh of the display: when the next frame is due, and how long the
// event wait may sleep until then. Times are the steady clock's.
#pragma once

#include "platform/DisplayMode.h"

#include <chrono>

namespace platform {

class FramePacing {
public:
    using Clock = std::chrono::steady_clock;

    // Frames per second of the display (Display::refreshRate), more than 0.
    void setRefreshRate(int framesPerSecond);

    void presented(Clock::time_point at) { m_lastPresent = at; }
    bool isDue(Clock::time_point now) const { return now >= m_lastPresent + m_interval; }
    // The whole milliseconds the event wait may sleep before the next frame is due. The wait
    // counts whole milliseconds and wakes up to 1 ms early; a last fraction of a millisecond is
    // slept here exactly, so that the frame is presented the moment it is due.
    int waitBeforeFrame(Clock::time_point now);

private:
    Clock::duration m_interval = std::chrono::microseconds(1000000 / kDefaultRefreshRate);
    Clock::time_point m_lastPresent{};
};

} // namespace platform
