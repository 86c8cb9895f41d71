// Ownership of SDL objects: every SDL resource of the program is held by one of these.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>
#include <optional>

namespace platform {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct CursorDeleter {
    void operator()(SDL_Cursor* cursor) const { SDL_FreeCursor(cursor); }
};
struct FontDeleter {
    void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};
struct SdlTextDeleter {
    void operator()(char* text) const { SDL_free(text); }
};

using SurfacePointer = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
using WindowPointer = std::unique_ptr<SDL_Window, WindowDeleter>;
using CursorPointer = std::unique_ptr<SDL_Cursor, CursorDeleter>;
using FontPointer = std::unique_ptr<TTF_Font, FontDeleter>;
using SdlTextPointer = std::unique_ptr<char, SdlTextDeleter>;

// One counted TTF_Init, released by TTF_Quit. Throws std::runtime_error when the font library
// cannot start.
class FontLibraryReference {
public:
    FontLibraryReference();
    ~FontLibraryReference() { TTF_Quit(); }
    FontLibraryReference(const FontLibraryReference&) = delete;
    FontLibraryReference& operator=(const FontLibraryReference&) = delete;
};

// SDL's video and font subsystems, for the lifetime of this object.
class SdlSession {
public:
    SdlSession();
    ~SdlSession();
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;

private:
    std::optional<FontLibraryReference> m_fonts;
};

} // namespace platform
