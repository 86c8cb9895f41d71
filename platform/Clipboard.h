// The desktop's clipboard text, through SDL (which needs its video subsystem running).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The clipboard's text in UTF-8; empty when it holds no text or cannot be read.
std::string GetClipboardText();
// Throws std::runtime_error when the clipboard cannot take the text.
void SetClipboardText(std::string_view utf8);

} // namespace platform
