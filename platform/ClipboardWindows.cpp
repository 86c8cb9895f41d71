// Windows: the clipboard through SDL. Windows' text on the clipboard ends at its first NUL by
// definition, so SDL's C string is all of it.
#include "platform/ClipboardSystem.h"

namespace platform {

std::optional<std::string> SystemClipboardText() {
    return std::nullopt;
}

bool SetSystemClipboardText(std::string_view) {
    return false;
}

} // namespace platform
