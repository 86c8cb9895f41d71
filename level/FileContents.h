// Reading a file as it is, up to a length the caller chooses, for programs that inspect level files
// without loading them into the editor. Names are used as given; a bare name resolves against the
// current folder.
#pragma once

#include "level/FileSystem.h"

#include <cstddef>
#include <string>
#include <vector>

namespace level {

// The bytes of an existing regular file, opened for reading only (a read-only file can be read):
// all of them, or `limit` + 1 when it holds more than `limit`, so that a result longer than
// `limit` says the file is too long without reading the rest of it. Throws IoError with the same
// codes as LoadLevel: 2 for a missing file, 3 for an empty name, 5 for anything that is not a
// regular file (a folder, a pipe or a device; never blocking on one).
std::vector<unsigned char> ReadFileUpTo(const std::string& fileName, std::size_t limit,
                                        FileSystem& fileSystem = SystemFileSystem());

} // namespace level
