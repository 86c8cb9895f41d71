// The level folder in the browser: the page mounts the browser's own storage (IndexedDB) at
// /levels before the program starts, and keeps it stored after every save.
#include "app/LevelFolderRule.h"

namespace app {

std::filesystem::path LevelFolder(const std::filesystem::path&) {
    return "/levels/";
}

} // namespace app
