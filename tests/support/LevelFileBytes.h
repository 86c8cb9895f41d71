// The bytes of a grid's level file, for tests that compare whole files: the level library's one
// encoder, whose format the level file tests pin byte by byte.
#pragma once

#include "level/LevelFile.h"
#include "level/LevelGrid.h"

#include <vector>

namespace testsupport {

inline std::vector<unsigned char> LevelBytes(const level::LevelGrid& grid) {
    const level::LevelFileBytes bytes = level::EncodeLevel(grid);
    return {bytes.begin(), bytes.end()};
}

} // namespace testsupport
