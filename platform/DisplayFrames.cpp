// What the display does alike on every system, through the window its system's file keeps: the
// pointer's place in the picture, and the frames through the framebuffer.
#include "platform/Display.h"

#include "platform/Sdl.h"

namespace platform {

std::optional<Point> Display::pointerPosition() const {
    if (!isOpen() || SDL_GetMouseFocus() != window())
        return std::nullopt;
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    return mapping().toPicture({x, y});
}

void Display::takeInputFocus() {
    if (!isOpen())
        return;
    SDL_RaiseWindow(window());
    // Not every system lets a program take the focus (SDL then says so); the raise stays.
    SDL_SetWindowInputFocus(window());
}

Display::SurfaceState Display::checkSurface() {
    return m_framebuffer.check(window());
}

Display::PresentResult Display::present(const Composer& compose, std::span<const Rect> composed,
                                        std::span<const Rect> shown) {
    if (!isOpen())
        return PresentResult::Shown;
    return m_framebuffer.present(window(), *m_calls, compose, composed, shown);
}

} // namespace platform
