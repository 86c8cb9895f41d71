/*
 * Draws the level's grid area without a display: the five tile pictures are looked up once by type
 * name, each cell's value becomes a picture placed at its cell origin, and the whole area is
 * composed into a new bitmap.
 */
#include "drawing/GridArea.h"

#include <string>

namespace drawing {

// A missing picture makes find throw, so a TilePictures is either complete or never built.
TilePictures::TilePictures(const PictureCatalogue& catalogue) {
    for (level::TileType type = 0; type < level::kTileTypeCount; ++type)
        m_pictures[type] = &catalogue.find("typ" + std::to_string(type));
}

// The tile-type check keeps an out-of-range value from indexing past the array.
const platform::Image* TilePictures::forType(level::TileType type) const {
    return level::IsTileType(type) ? m_pictures[type] : nullptr;
}

std::optional<TileDrawing> TileDrawingFor(const TilePictures& pictures, level::TileType type,
                                          level::CellIndex cell) {
    const platform::Image* picture = pictures.forType(type);
    if (!picture)
        return std::nullopt;
    const level::ScreenPoint origin = level::CellOrigin(cell);
    return TileDrawing{picture, {origin.x, origin.y}};
}

platform::Bitmap DrawGridArea(const PictureCatalogue& catalogue, const TilePictures& pictures,
                              const level::LevelGrid& grid, GridLines lines) {
    // Filled with 0, so cells that draw nothing stay black.
    platform::Bitmap area(kGridAreaSize.width, kGridAreaSize.height, 0);
    const platform::PixelTarget target = area.target();
    for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell)
        if (const auto tile = TileDrawingFor(pictures, grid.cell(cell), cell))
            tile->picture->draw(target, tile->at);
    // Drawn after every cell so the lines lie over the tile pictures.
    if (lines == GridLines::Shown)
        catalogue.find(kGridOverlayName).draw(target, kGridOverlayOrigin);
    return area;
}

} // namespace drawing
