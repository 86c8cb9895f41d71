// The rule that loading and saving share about the file under a level's name: which files may
// be written at all.
#pragma once

#include <sys/stat.h>

namespace level {

// Throws IoError 5 (file access denied) unless status is that of a regular file whose
// permission bits grant write to someone. Bits that grant write to no one make a file
// read-only for the superuser too, whose open would succeed regardless; a folder, pipe or
// device is refused before it is opened, since opening one could block or have effects of
// its own.
void RequireWritableRegularFile(const struct stat& status);

} // namespace level
