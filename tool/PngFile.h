// Encoding a 16-bit picture as a PNG file: 8-bit RGB, each RGB565 pixel widened the way the
// editor's screen shows it, optionally enlarged by a whole factor (each pixel a square).
#pragma once

#include "pixels/Pixels.h"

#include <vector>

namespace tool {

inline constexpr int kMaximumScale = 16;

// The PNG file's bytes. `scale` is 1 to kMaximumScale. Throws std::runtime_error when libpng
// fails.
std::vector<unsigned char> EncodePng(const platform::Bitmap& picture, int scale);

} // namespace tool
