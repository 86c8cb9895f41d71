// The mouse cursor the window shows: the shape the program gave, with its hot spot in the shape's
// pixels, and the SDL cursor made from it once there is a window to show it in.
#pragma once

#include "pixels/Geometry.h"
#include "platform/CursorBitmap.h"
#include "platform/Sdl.h"

#include <optional>

namespace platform {

class DisplayCalls;

class WindowCursor {
public:
    // A new shape, which the next show() makes and shows.
    void setShape(const Image& shape, Point hotSpot);
    // Makes the SDL cursor where there is none yet and shows it. A cursor SDL cannot make is
    // reported, and the system's own cursor stays.
    void show(DisplayCalls& calls);

private:
    std::optional<CursorBitmap> m_shape;
    Point m_hotSpot;
    CursorPointer m_cursor;
};

} // namespace platform
