// The rules that loading, saving and reading share about the file under a name: which files may
// be written at all, and how a failed call of the file system seam is reported.
#pragma once

#include "level/FileSystem.h"
#include "level/UniqueHandle.h"

#include <string>

#include <sys/stat.h>

namespace level {

// Throws IoError 5 (file access denied) unless status is that of a regular file whose
// permission bits grant write to someone. Bits that grant write to no one make a file
// read-only for the superuser too, whose open would succeed regardless; a folder, pipe or
// device is refused before it is opened, since opening one could block or have effects of
// its own.
void RequireWritableRegularFile(const struct stat& status);

// Opens the existing file under fileName for a load or a read and gives its status. Throws
// IoError 3 for an empty name, and the system's error when the open or the status fails.
FileDescriptor OpenExisting(const std::string& fileName, Access access, FileSystem& fileSystem,
                            struct stat& status);

// Throws the IoError for the failure the seam's last call left.
[[noreturn]] void ThrowLastError(FileSystem& fileSystem);

} // namespace level
