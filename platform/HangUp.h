// A hang-up (the terminal closed) ends the program as SIGTERM does: SDL turns that into a quit
// event, which the loop takes between two events, so that a save under way completes first. For
// the lifetime of this object; a program started to outlive its terminal (hang-ups ignored)
// keeps ignoring them. Systems without hang-ups have nothing to do.
#pragma once

namespace platform {

class HangUpAsTerminate {
public:
    HangUpAsTerminate();
    ~HangUpAsTerminate();
    HangUpAsTerminate(const HangUpAsTerminate&) = delete;
    HangUpAsTerminate& operator=(const HangUpAsTerminate&) = delete;

private:
    void (*m_previous)(int) = nullptr;
};

} // namespace platform
