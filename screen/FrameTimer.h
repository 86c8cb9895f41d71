// The frame timer: fires on every idle pass of the message loop while it is enabled and the
// program is the active one.
#pragma once

#include "application/Application.h"

#include <functional>

namespace screen {

class FrameTimer : public platform::IdleHandler {
public:
    enum class State { Disabled, Enabled };

    void setState(State state) { m_state = state; }
    State state() const { return m_state; }
    bool isEnabled() const override { return m_state == State::Enabled; }
    void idle() override;

    std::function<void()> onTimer;

private:
    State m_state = State::Disabled;
};

} // namespace screen
