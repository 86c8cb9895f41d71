// Reading a whole file as it is, of any length, for programs that inspect level files without
// loading them into the editor. Names are used as given; a bare name resolves against the current
// folder.
#pragma once

#include "level/FileSystem.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace level {

// Every byte of an existing regular file, opened for reading only (a read-only file can be read).
// Throws IoError with the same codes as LoadLevel: 2 for a missing file, 3 for an empty name, 5
// for anything that is not a regular file (a folder, a pipe or a device; never blocking on one).
std::vector<unsigned char> ReadWholeFile(const std::string& fileName,
                                         FileSystem& fileSystem = SystemFileSystem());

// The same for a file that may hold at most `limit` bytes: nullopt for a longer one, which is
// refused by its size before it is read (or, should it grow meanwhile, once more has arrived).
std::optional<std::vector<unsigned char>>
ReadWholeFileUpTo(const std::string& fileName, std::size_t limit,
                  FileSystem& fileSystem = SystemFileSystem());

} // namespace level
