// The one PNG writer of the project: 8-bit RGB pixels, rows from the top, as the bytes of a PNG
// file. Both the level tool's pictures and the icon build step write through it.
#pragma once

#include <span>
#include <vector>

namespace tool {

// `rgb` holds width * height * 3 bytes. Throws std::runtime_error when libpng fails and
// std::invalid_argument for a size that does not match.
std::vector<unsigned char> EncodeRgbPng(int width, int height, std::span<const unsigned char> rgb);

} // namespace tool
