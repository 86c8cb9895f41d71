#include "platform/Clipboard.h"

#include "platform/Sdl.h"

namespace platform {

std::string GetClipboardText() {
    // SDL returns an empty string rather than nothing on failure, but both are handled.
    const SdlTextPointer text(SDL_GetClipboardText());
    return text ? std::string(text.get()) : std::string();
}

void SetClipboardText(std::string_view utf8) {
    SDL_SetClipboardText(std::string(utf8).c_str());
}

} // namespace platform
