// Breaking text into lines that fit a width in pixels, as the message box shows its message.
#pragma once

#include "platform/Font.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Breaks text into lines no wider than `width`: at spaces where possible, inside a word when the
// word alone is too wide, and at every line break of the text. An empty text gives no lines.
std::vector<std::string> WrapText(const Font& font, std::string_view utf8, int width);

// WrapText's lines, at most `maximumLines` of them: when the text needs more, the last line kept
// ends in "…", cut where needed to leave it no wider than `width`.
std::vector<std::string> WrapText(const Font& font, std::string_view utf8, int width,
                                  std::size_t maximumLines);

} // namespace platform
