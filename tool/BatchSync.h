// Saving many files as one batch: where the system can bring everything written to a file system
// to the disk in one call, the files' data are synced together before any of them is renamed
// into place, instead of one sync for each file. Each system has its file (BatchSync.cpp for
// POSIX, BatchSyncWindows.cpp for Windows, which has no such call).
#pragma once

#include <cstddef>
#include <string>

namespace tool {

// Whether SyncFileSystemOf is there on this system.
bool CanSyncFileSystems();

// Brings everything written to the file system that holds `folder` to the disk; false when that
// fails, with errno telling why.
bool SyncFileSystemOf(const std::string& folder);

// Lets the program hold `count` files open at once, as far as the system allows.
void AllowOpenFiles(std::size_t count);

} // namespace tool
