// The SDL calls of the display that can fail, made through this one seam: in the program they
// are SDL's own; a test probe (platform/testing/DisplayProbe.h) puts in calls that fail on
// demand. Each reports failure as SDL does, with SDL_GetError() telling why.
#pragma once

#include "pixels/Geometry.h"
#include "platform/CursorBitmap.h"
#include "platform/Sdl.h"

#include <span>

namespace platform {

class DisplayCalls {
public:
    virtual ~DisplayCalls() = default;

    // SDL's own calls, for the program's lifetime.
    static DisplayCalls& Sdl();

    // Makes the surface's pixels writable (SDL_LockSurface where the surface needs it).
    virtual bool lock(SDL_Surface* surface);
    virtual void unlock(SDL_Surface* surface);
    // Shows the areas of the window's framebuffer (SDL_UpdateWindowSurfaceRects).
    virtual bool update(SDL_Window* window, std::span<const SDL_Rect> areas);
    virtual SDL_Cursor* createCursor(const CursorBitmap& cursor, Point hotSpot);
};

} // namespace platform
