// A monochrome cursor as SDL_CreateCursor takes it, built from a picture: one bit per pixel, rows
// of width / 8 bytes from the top, the leftmost pixel in the highest bit. No SDL here.
#pragma once

#include "pixels/Image.h"

#include <cstdint>
#include <vector>

namespace platform {

struct CursorBitmap {
    int width = 0; // a multiple of 8
    int height = 0;
    std::vector<std::uint8_t> data; // set: black where the mask is set
    std::vector<std::uint8_t> mask; // set: drawn

    // Black and white pixels of `shape` are drawn (darker than mid-grey as black), transparent
    // ones not.
    static CursorBitmap FromImage(const Image& shape);
};

} // namespace platform
