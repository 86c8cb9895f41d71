// The desktop's clipboard text, through SDL and the system (SDL's video subsystem running).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The clipboard's text in UTF-8, every byte of it (a NUL included, where the system's clipboard
// can hold one); empty when it holds no text or cannot be read.
std::string GetClipboardText();
// Throws std::runtime_error when the clipboard cannot take the text.
void SetClipboardText(std::string_view utf8);

} // namespace platform
