/*
 * Draws tile pictures on the canvas and keeps the level grid in step with them. PlaceTile draws
 * the selected type under the pointer and then records it in the grid. RedrawCell and
 * RedrawAllCells draw from what the grid already holds. Every picture goes through DrawTile, so a
 * cell is always painted the same way.
 */
#include "screen/Tiles.h"

namespace screen {

void DrawTile(Canvas& surface, const drawing::TilePictures& pictures, level::TileType type,
              level::CellIndex cell) {
    // TileDrawingFor gives nothing for a value without a picture, and then the cell's pixels stay
    // as they were.
    if (const auto tile = drawing::TileDrawingFor(pictures, type, cell))
        surface.draw(*tile->picture, tile->at);
}

void RedrawCell(Canvas& surface, const drawing::TilePictures& pictures,
                const level::LevelGrid& grid, level::CellIndex cell) {
    const level::TileType type = grid.cell(cell);
    if (level::IsTileType(type)) {
        DrawTile(surface, pictures, type, cell);
        return;
    }
    // A cell holding no tile type is filled black over its full tile size, so whatever it showed
    // before is cleared.
    const level::ScreenPoint origin = level::CellOrigin(cell);
    surface.fill(0, {origin.x, origin.y, level::kTileWidth, level::kTileHeight});
}

void RedrawAllCells(Canvas& surface, const drawing::TilePictures& pictures,
                    const level::LevelGrid& grid) {
    // Cells holding no tile type draw nothing here and keep the black the caller filled them with.
    for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell)
        DrawTile(surface, pictures, grid.cell(cell), cell);
}

std::optional<level::CellIndex> PlaceTile(Canvas& surface, const drawing::TilePictures& pictures,
                                          level::LevelGrid& grid, level::TileType selected,
                                          platform::Point pressPosition,
                                          std::optional<platform::Point> pointerPosition) {
    // A press whose x or y reaches the click area's right or bottom limit is rejected before the
    // pointer is even read.
    if (pressPosition.x >= level::kClickAreaRight || pressPosition.y >= level::kClickAreaBottom)
        return std::nullopt;
    if (!pointerPosition)
        return std::nullopt;
    const std::optional<level::CellIndex> cell =
        level::CellAtPoint({pointerPosition->x, pointerPosition->y});
    if (!cell)
        return std::nullopt;
    // The canvas is drawn before the grid is set, and both use the same cell, so they agree
    // whenever a cell is returned.
    DrawTile(surface, pictures, selected, *cell);
    grid.setCell(*cell, selected);
    return cell;
}

} // namespace screen
