// The clipboard's text alike on every system: the system's own calls where its file has them
// (ClipboardSystem.h), SDL's otherwise.
#include "platform/Clipboard.h"

#include "platform/ClipboardSystem.h"
#include "platform/Sdl.h"

#include <stdexcept>

namespace platform {

std::string GetClipboardText() {
    if (std::optional<std::string> text = SystemClipboardText())
        return std::move(*text);
    // SDL returns an empty string rather than nothing on failure, but both are handled.
    const SdlTextPointer text(SDL_GetClipboardText());
    return text ? std::string(text.get()) : std::string();
}

void SetClipboardText(std::string_view utf8) {
    if (SetSystemClipboardText(utf8))
        return;
    if (SDL_SetClipboardText(std::string(utf8).c_str()) != 0)
        throw std::runtime_error(std::string("Clipboard not available: ") + SDL_GetError());
}

} // namespace platform
