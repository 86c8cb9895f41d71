// The root of a control tree: the main window. It knows which control has the keyboard focus.
#pragma once

#include "toolkit/Control.h"

namespace platform {

class Window : public Control {
public:
    Control* focusedControl() const { return m_focused; }
    // Moves the keyboard focus; nullptr takes it away. Controls that do not take the focus, or
    // are not showing, are refused.
    void setFocusedControl(Control* control);
    // Takes the focus away from a control that is no longer showing.
    void dropFocusIfHidden();

private:
    Control* m_focused = nullptr;
};

// Gives `control` the keyboard focus of the window it belongs to.
void SetFocus(Control& control);

} // namespace platform
