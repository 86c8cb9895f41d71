/*
 * Implements DisplayCalls with SDL's own calls. One static instance serves the whole program, and
 * each call reports success as true.
 */
#include "platform/DisplayCalls.h"

namespace platform {

DisplayCalls& DisplayCalls::Sdl() {
    static DisplayCalls calls;
    return calls;
}

// A surface that needs no lock counts as locked at once, so unlock() repeats the same SDL_MUSTLOCK
// test to stay paired with it.
bool DisplayCalls::lock(SDL_Surface* surface) {
    return !SDL_MUSTLOCK(surface) || SDL_LockSurface(surface) == 0;
}

void DisplayCalls::unlock(SDL_Surface* surface) {
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
}

bool DisplayCalls::update(SDL_Window* window, std::span<const SDL_Rect> areas) {
    return SDL_UpdateWindowSurfaceRects(window, areas.data(), static_cast<int>(areas.size())) == 0;
}

SDL_Cursor* DisplayCalls::createCursor(const CursorBitmap& cursor, Point hotSpot) {
    return SDL_CreateCursor(cursor.data.data(), cursor.mask.data(), cursor.width, cursor.height,
                            hotSpot.x, hotSpot.y);
}

} // namespace platform
