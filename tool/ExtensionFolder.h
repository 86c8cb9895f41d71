// Where Tiled looks for extensions of the user running the program, as UTF-8.
#pragma once

#include <string>

namespace tool {

// $XDG_CONFIG_HOME/tiled/extensions, or ~/.config/tiled/extensions when that is unset or empty;
// on Windows %LOCALAPPDATA%\Tiled\extensions. Throws Failure when the system names no such place.
std::string TiledExtensionsFolder();

// Makes the folder and its parents where missing; throws Failure when it cannot.
void MakeFolders(const std::string& folder);

} // namespace tool
