// The level folder on Windows: the Windows program is only ever an unpacked copy, so its levels
// live in the program's folder.
#include "app/LevelFolderRule.h"

namespace app {

std::filesystem::path LevelFolder(const std::filesystem::path& programFolder) {
    return programFolder;
}

} // namespace app
