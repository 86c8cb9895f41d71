#include "platform/Sdl.h"

#include <stdexcept>
#include <string>

namespace platform {

SdlSession::SdlSession() {
    // Present through the window's own framebuffer, never through a 3-D renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A press paints even when it is the one that brings the window to the front (SDL on
    // Windows drops that press otherwise; X11 never does).
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Without video (no display at all) the program still starts far enough to report that
    // the display cannot be switched; the display checks for video when it opens.
    SDL_Init(SDL_INIT_VIDEO);
    try {
        m_fonts.emplace();
    } catch (...) {
        SDL_Quit();
        throw;
    }
}

SdlSession::~SdlSession() {
    m_fonts.reset();
    SDL_Quit();
}

FontLibraryReference::FontLibraryReference() {
    if (TTF_Init() != 0)
        throw std::runtime_error(std::string("Fonts cannot be initialized: ") + TTF_GetError());
}

} // namespace platform
