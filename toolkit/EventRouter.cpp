/*
 * Routes each platform input event to one control, keeping the captured control, a bit mask of
 * buttons held since its press, and the last pressed control for double-clicks. Every handler runs
 * through the guard.
 */
#include "toolkit/EventRouter.h"

namespace platform {

namespace {

unsigned ButtonBit(MouseButton button) {
    return 1u << static_cast<unsigned>(button);
}

MouseButtonEvent Localised(MouseButtonEvent event, const Control& control) {
    event.position = event.position - control.screenPosition();
    return event;
}

} // namespace

EventRouter::EventRouter(Guard guard, std::function<bool()> stopped)
    : m_guard(std::move(guard)), m_stopped(std::move(stopped)) {}

void EventRouter::mouseButton(const MouseButtonEvent& event) {
    if (!m_window)
        return;
    const unsigned bit = ButtonBit(event.button);
    if (event.action == ButtonAction::Press) {
        // While captured, a further press goes to the captured control wherever the pointer is.
        Control* target = m_capture ? m_capture : m_window->controlAt(event.position);
        if (!target)
            return;
        if (!m_capture)
            m_capture = target;
        m_buttonsDown |= bit;
        if (target->focusPolicy() == FocusPolicy::TakesFocus)
            m_window->setFocusedControl(target);
        // Click counts of 2 or 4 on the control pressed last make a double-click; 3 does not.
        const bool doubleClick =
            event.clicks >= 2 && event.clicks % 2 == 0 && target == m_lastPressed;
        m_lastPressed = target;
        const MouseButtonEvent local = Localised(event, *target);
        m_guard([&] { target->dispatchMouseDown(local); });
        // The mouse-down handler may have ended the program, so this is asked after it.
        if (doubleClick && !m_stopped())
            m_guard([&] { target->dispatchDoubleClick(); });
        return;
    }
    // A release goes to the control that got the press, for every button.
    Control* target = m_capture;
    // A release of a button whose press the router did not deliver is dropped.
    if (!target || !(m_buttonsDown & bit))
        return;
    m_buttonsDown &= ~bit;
    // Capture ends with the last button, before the handler runs.
    if (m_buttonsDown == 0)
        m_capture = nullptr;
    const MouseButtonEvent local = Localised(event, *target);
    m_guard([&] { target->dispatchMouseUp(local); });
}

void EventRouter::mouseMove(const MouseMoveEvent& event) {
    if (!m_capture)
        return;
    const MouseMoveEvent local{event.position - m_capture->screenPosition()};
    m_guard([&] { m_capture->dispatchMouseMove(local); });
}

void EventRouter::wheel(const WheelEvent& event) {
    // Wheel turns ignore the capture and go to whatever lies under the pointer.
    if (Control* target = m_window ? m_window->controlAt(event.position) : nullptr) {
        const WheelEvent local{event.position - target->screenPosition(), event.steps};
        m_guard([&] { target->dispatchWheel(local); });
    }
}

void EventRouter::key(const KeyEvent& event) {
    // Without a focused control the window itself gets the key, while typed text is dropped.
    if (Control* focused = m_window ? m_window->focusedControl() : nullptr)
        m_guard([&] { focused->dispatchKeyDown(event); });
    else if (m_window)
        m_guard([&] { m_window->dispatchKeyDown(event); });
}

void EventRouter::text(const TextInputEvent& event) {
    if (Control* focused = m_window ? m_window->focusedControl() : nullptr)
        m_guard([&] { focused->dispatchTextInput(event); });
}

} // namespace platform
