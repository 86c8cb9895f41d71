// The tileset picture of the maps and of the Tiled extension: the five tile pictures as the editor
// draws them, tile N at (32 N, 0) in a 160 x 23 picture, each 31 x 22 picture on its 32 x 23 tile
// with the one-pixel strip right of and below it black, as between cells on the canvas.
#pragma once

#include <vector>

namespace tool {

// The picture as a PNG file's bytes, colours as the editor's 16-bit screen shows them.
std::vector<unsigned char> TilesetPng();

} // namespace tool
