// The records of a level file as bytes, shared by the POSIX and the Windows reading of it.
#pragma once

#include "level/LevelFile.h"

#include <cstddef>
#include <span>

namespace level {

// Puts the first count bytes of a file into the cells as if each record had been read straight
// into its cell: a cell whose record is cut short gets only its low-order bytes replaced.
void Apply(std::span<const unsigned char, kLevelFileSize> bytes, std::size_t count,
           LevelGrid& grid);

} // namespace level
