/*
 * Focus moves only through setFocusedControl, which refuses controls that cannot take it. SetFocus
 * climbs to the root of a control's tree and asks it only if that root is a Window.
 */
#include "toolkit/Window.h"

namespace platform {

void Window::setFocusedControl(Control* control) {
    if (control && (control->focusPolicy() != FocusPolicy::TakesFocus || !control->isShowing()))
        return;
    if (control == m_focused)
        return;
    Control* previous = m_focused;
    m_focused = control;
    // The old control hears that it lost the focus before the new one hears it gained it, and
    // m_focused already names the new one.
    if (previous)
        previous->dispatchFocusChange(false);
    if (m_focused)
        m_focused->dispatchFocusChange(true);
}

void Window::dropFocusIfHidden() {
    if (m_focused && !m_focused->isShowing())
        setFocusedControl(nullptr);
}

void SetFocus(Control& control) {
    Control* root = &control;
    while (root->parent())
        root = root->parent();
    if (auto* window = dynamic_cast<Window*>(root))
        window->setFocusedControl(&control);
}

} // namespace platform
