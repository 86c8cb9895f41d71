// The picture of `diff --png`: two levels side by side, each drawn as render draws it, every cell
// they differ in framed on both, each with its label beneath as a sheet labels its levels (the
// second with the number of changed cells).
#pragma once

#include "level/LevelGrid.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tool {

inline constexpr std::uint32_t kChangedCellFrame = 0xff00ff;

// The PNG file's bytes.
std::vector<unsigned char> DiffPng(const level::LevelGrid& before, const level::LevelGrid& after,
                                   const std::string& beforeLabel, const std::string& afterLabel);

} // namespace tool
