// Delivers input events to the controls of the main window, in screen coordinates turned into
// the control's own: a press goes to the topmost visible control under the pointer and captures
// the mouse until every button is released, so that each release and every motion meanwhile go
// to that control; a press on a control that takes the focus gives it the focus; keys and typed
// text go to the focused control, keys to the window when no control has the focus.
#pragma once

#include "platform/Event.h"
#include "toolkit/Window.h"

#include <functional>

namespace platform {

class EventRouter {
public:
    // Runs one handler, catching and showing what it throws.
    using Guard = std::function<void(const std::function<void()>&)>;
    // `stopped` tells whether the program is ending (no double-click after such a press).
    EventRouter(Guard guard, std::function<bool()> stopped);

    void setWindow(Window* window) { m_window = window; }
    bool hasCapture() const { return m_capture != nullptr; }

    void mouseButton(const MouseButtonEvent& event);
    void mouseMove(const MouseMoveEvent& event);
    void wheel(const WheelEvent& event);
    void key(const KeyEvent& event);
    void text(const TextInputEvent& event);

private:
    Guard m_guard;
    std::function<bool()> m_stopped;
    Window* m_window = nullptr;
    Control* m_capture = nullptr;
    unsigned m_buttonsDown = 0;
    Control* m_lastPressed = nullptr;
};

} // namespace platform
