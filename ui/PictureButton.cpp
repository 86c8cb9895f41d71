/*
 * Each press moves the button by its pressed-look offset and each release moves it back.
 * m_pressDepth counts presses not yet released, so setRestingPosition places the button correctly
 * mid-press.
 */
#include "ui/PictureButton.h"

namespace ui {

void PictureButton::setRestingPosition(platform::Point position) {
    m_restingPosition = position;
    // Presses not yet released keep it moved.
    setPosition(position + kPressOffset * m_pressDepth);
}

void PictureButton::applyPressedLook(platform::ButtonAction action) {
    for (const PressedLookRow& row : kPressedLook) {
        if (row.action != action)
            continue;
        setLeft(position().x + row.offset.x);
        setTop(position().y + row.offset.y);
    }
    // Depth changes on every press and release, whether or not kPressedLook has a row for the
    // action.
    m_pressDepth += action == platform::ButtonAction::Press ? 1 : -1;
}

void PictureButton::mouseDownEvent(const platform::MouseButtonEvent& event) {
    applyPressedLook(platform::ButtonAction::Press);
    // The button moves first, then the Picture base handles the event.
    Picture::mouseDownEvent(event);
}

void PictureButton::mouseUpEvent(const platform::MouseButtonEvent& event) {
    applyPressedLook(platform::ButtonAction::Release);
    Picture::mouseUpEvent(event);
}

} // namespace ui
