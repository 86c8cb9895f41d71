#include "screen/Tiles.h"

#include <string>

namespace screen {

TilePictures::TilePictures(const DXImageList& catalogue) {
    for (level::TileType type = 0; type < level::kTileTypeCount; ++type)
        m_pictures[type] = &catalogue.find("typ" + std::to_string(type));
}

const platform::Image* TilePictures::forType(level::TileType type) const {
    return level::IsTileType(type) ? m_pictures[type] : nullptr;
}

void DrawTile(DXDraw& surface, const TilePictures& pictures, level::TileType type,
              level::CellIndex cell) {
    if (const platform::Image* picture = pictures.forType(type)) {
        const level::ScreenPoint origin = level::CellOrigin(cell);
        surface.draw(*picture, {origin.x, origin.y});
    }
}

void RedrawCell(DXDraw& surface, const TilePictures& pictures, const level::LevelGrid& grid,
                level::CellIndex cell) {
    const level::TileType type = grid.cell(cell);
    if (level::IsTileType(type)) {
        DrawTile(surface, pictures, type, cell);
        return;
    }
    const level::ScreenPoint origin = level::CellOrigin(cell);
    surface.fill(0, {origin.x, origin.y, level::kTileWidth, level::kTileHeight});
}

void RedrawAllCells(DXDraw& surface, const TilePictures& pictures, const level::LevelGrid& grid) {
    for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell)
        DrawTile(surface, pictures, grid.cell(cell), cell);
}

std::optional<level::CellIndex> PlaceTile(DXDraw& surface, const TilePictures& pictures,
                                          level::LevelGrid& grid, level::TileType selected,
                                          platform::Point pressPosition,
                                          std::optional<platform::Point> pointerPosition) {
    if (pressPosition.x >= level::kClickAreaRight || pressPosition.y >= level::kClickAreaBottom)
        return std::nullopt;
    if (!pointerPosition)
        return std::nullopt;
    const std::optional<level::CellIndex> cell =
        level::CellAtPoint({pointerPosition->x, pointerPosition->y});
    if (!cell)
        return std::nullopt;
    DrawTile(surface, pictures, selected, *cell);
    grid.setCell(*cell, selected);
    return cell;
}

} // namespace screen
