/*
 * Finds Tiled's extensions folder from the environment on POSIX systems, and makes a folder with
 * its parents. An empty XDG_CONFIG_HOME counts as unset, so the search falls back to HOME. An
 * empty HOME counts as none and throws Failure.
 */
#include "tool/ExtensionFolder.h"

#include "tool/ToolFiles.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tool {

std::string TiledExtensionsFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && *config != '\0')
        return std::string(config) + "/tiled/extensions";
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0')
        throw Failure{kTrouble, "neither XDG_CONFIG_HOME nor HOME is set: name a FOLDER"};
    return std::string(home) + "/.config/tiled/extensions";
}

void MakeFolders(const std::string& folder) {
    std::error_code error;
    // The error_code form reports failure through `error` instead of throwing, so it can become a
    // Failure that names the folder.
    std::filesystem::create_directories(folder, error);
    if (error)
        throw Failure{kTrouble, folder + ": " + error.message()};
}

} // namespace tool
