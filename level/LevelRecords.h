// The records of a level file as bytes, shared by the POSIX and the Windows reading of it.
#pragma once

#include "level/LevelFile.h"

#include <array>

namespace level {

using LevelBytes = std::array<unsigned char, kLevelFileSize>;

// The grid's level file.
LevelBytes Encode(const LevelGrid& grid);

// Puts the first count bytes of a file into the cells as if each record had been read straight
// into its cell: a cell whose record is cut short gets only its low-order bytes replaced.
void Apply(const LevelBytes& bytes, std::size_t count, LevelGrid& grid);

} // namespace level
