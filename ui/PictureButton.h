// A picture that reacts to the mouse: every button of the editor. While pressed it sits
// kPressOffset right of and below its place; each release moves it back.
#pragma once

#include "toolkit/Picture.h"

#include <array>

namespace ui {

struct PressedLookRow {
    platform::ButtonAction action;
    platform::Point offset; // applied to the left edge first, then to the top
};

// How far a press moves a button, for every picture button of the program.
inline constexpr platform::Point kPressOffset{2, 2};

// The pressed look: a press moves the button by kPressOffset, a release moves it back.
inline constexpr std::array<PressedLookRow, 2> kPressedLook{{
    {platform::ButtonAction::Press, kPressOffset},
    {platform::ButtonAction::Release, kPressOffset * -1},
}};

class PictureButton : public platform::Picture {
public:
    using Picture::Picture;

    // Where the button rests when not pressed.
    platform::Point restingPosition() const { return m_restingPosition; }
    void setRestingPosition(platform::Point position);
    int pressDepth() const { return m_pressDepth; }

protected:
    void mouseDownEvent(const platform::MouseButtonEvent& event) override;
    void mouseUpEvent(const platform::MouseButtonEvent& event) override;

private:
    void applyPressedLook(platform::ButtonAction action);

    platform::Point m_restingPosition;
    int m_pressDepth = 0; // presses not yet released
};

} // namespace ui
