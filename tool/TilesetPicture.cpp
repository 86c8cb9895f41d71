/*
 * Builds the tileset PNG by drawing each tile type's picture, as the editor's catalogue gives it,
 * side by side in one row, type N starting N map tiles from the left, then encoding the bitmap.
 */
#include "tool/TilesetPicture.h"

#include "drawing/GridArea.h"
#include "drawing/PictureCatalogue.h"
#include "tool/MapFormats.h"
#include "tool/PngFile.h"

namespace tool {

std::vector<unsigned char> TilesetPng() {
    const drawing::PictureCatalogue catalogue;
    const drawing::TilePictures pictures(catalogue);
    platform::Bitmap tileset(kMapTileWidth * kTilesetColumns, kMapTileHeight, 0);
    const platform::PixelTarget target = tileset.target();
    for (level::TileType type = 0; type < level::kTileTypeCount; ++type)
        pictures.forType(type)->draw(target, {type * kMapTileWidth, 0});
    return EncodePng(tileset, 1);
}

} // namespace tool
