/*
 * On Windows the extensions folder comes from LOCALAPPDATA, read as wide characters and turned
 * into UTF-8. Folders are made from the UTF-8 path turned into UTF-16, so names outside ASCII pass
 * through the wide form.
 */
#include "tool/ExtensionFolder.h"

#include "level/WindowsSystem.h"
#include "tool/ToolFiles.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tool {

std::string TiledExtensionsFolder() {
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (local == nullptr || *local == L'\0')
        throw Failure{kTrouble, "LOCALAPPDATA is not set: name a FOLDER"};
    return level::Utf8(local) + "\\Tiled\\extensions";
}

void MakeFolders(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(level::Utf16(folder)), error);
    if (error)
        throw Failure{kTrouble, folder + ": " + error.message()};
}

} // namespace tool
