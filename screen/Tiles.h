// Painting tiles onto the canvas: one changed cell at a time, or every cell after a load. Both
// draw a cell's picture at its cell origin, so a changed tile and a reloaded one cover exactly
// the same pixels. Nothing here changes the level: it only draws what the grid holds.
#pragma once

#include "drawing/GridArea.h"
#include "drawing/PictureCatalogue.h"
#include "level/LevelGrid.h"
#include "screen/Canvas.h"

namespace screen {

// Draws the picture of `type` at the cell's origin; a value outside 0 to 4 draws nothing.
void DrawTile(Canvas& surface, const drawing::TilePictures& pictures, level::TileType type,
              level::CellIndex cell);

// Draws the cell again from the value the grid holds: its picture, or black, as after a load, for
// a value that is not a tile type.
void RedrawCell(Canvas& surface, const drawing::TilePictures& pictures,
                const level::LevelGrid& grid, level::CellIndex cell);

// Draws every cell from the grid (the caller has filled the canvas with black).
void RedrawAllCells(Canvas& surface, const drawing::TilePictures& pictures,
                    const level::LevelGrid& grid);

} // namespace screen
