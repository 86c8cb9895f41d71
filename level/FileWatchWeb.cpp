// The browser's watch: the level folder is the page's own storage, which no other program
// writes, so there is nothing to watch and nothing is ever reported.
#include "level/FileWatchSystem.h"

namespace level {

std::unique_ptr<FolderWatches> MakeFolderWatches() {
    return nullptr;
}

} // namespace level
