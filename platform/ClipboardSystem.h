// What each system's file gives the clipboard (Clipboard.cpp for X11 and the other systems SDL
// drives, ClipboardWindows.cpp for Windows, ClipboardWeb.cpp for the browser): the system's own
// way to the clipboard's text, where it has one. Where it has none, SDL's calls serve
// (ClipboardText.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The clipboard's text read by the system's own calls; nullopt where SDL's call reads it.
std::optional<std::string> SystemClipboardText();
// Whether the system's own calls took the text; false where SDL's call is to write it.
bool SetSystemClipboardText(std::string_view utf8);

} // namespace platform
