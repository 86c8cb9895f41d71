// Windows brings a file system's data to the disk only file by file: each save syncs its own.
#include "tool/BatchSync.h"

namespace tool {

bool CanSyncFileSystems() {
    return false;
}

bool SyncFileSystemOf(const std::string&) {
    return false;
}

void AllowOpenFiles(std::size_t) {}

} // namespace tool
