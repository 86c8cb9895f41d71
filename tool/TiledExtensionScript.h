// The Tiled extension's script (tool/tiled/pelkar.js), built into the tool.
#pragma once

#include <string_view>

namespace tool {

inline constexpr std::string_view kTiledExtensionScriptName = "pelkar.js";
extern const std::string_view kTiledExtensionScript;

} // namespace tool
