// The files built into the executable: every picture, the cursor and the icon as BMP files, and
// the font, each by its file name. The bytes are generated into the library at build time.
#pragma once

#include <span>
#include <string_view>

namespace assets {

struct Asset {
    std::string_view name; // file name without folder, e.g. "cells.bmp"
    std::span<const unsigned char> bytes;
};

// Every embedded file, in the order they were embedded.
std::span<const Asset> All();

// The bytes of the embedded file with exactly this name ("cells.bmp", "DejaVuSans.ttf"), or an
// empty span when there is none.
std::span<const unsigned char> Find(std::string_view name);

} // namespace assets
