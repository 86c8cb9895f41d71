// Windows: the clipboard through SDL.
#include "platform/Clipboard.h"

#include "platform/Sdl.h"

#include <stdexcept>

namespace platform {

std::string GetClipboardText() {
    // Windows' text on the clipboard ends at its first NUL by definition, so SDL's C string is
    // all of it. SDL returns an empty string rather than nothing on failure; both are handled.
    const SdlTextPointer text(SDL_GetClipboardText());
    return text ? std::string(text.get()) : std::string();
}

void SetClipboardText(std::string_view utf8) {
    if (SDL_SetClipboardText(std::string(utf8).c_str()) != 0)
        throw std::runtime_error(std::string("Clipboard not available: ") + SDL_GetError());
}

} // namespace platform
