#include "screen/Tiles.h"

namespace screen {

void DrawTile(Canvas& surface, const drawing::TilePictures& pictures, level::TileType type,
              level::CellIndex cell) {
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
    surface.fill(0, drawing::kScreenGrid.cellRect(cell));
}

void RedrawAllCells(Canvas& surface, const drawing::TilePictures& pictures,
                    const level::LevelGrid& grid) {
    for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell)
        DrawTile(surface, pictures, grid.cell(cell), cell);
}

} // namespace screen
