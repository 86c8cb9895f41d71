// Painting tiles onto the canvas: one cell at a time by click, or every cell after a load. Both
// draw a cell's picture at its cell origin, so a clicked tile and a reloaded one cover exactly
// the same pixels.
#pragma once

#include "drawing/GridArea.h"
#include "drawing/PictureCatalogue.h"
#include "level/LevelGrid.h"
#include "pixels/Geometry.h"
#include "screen/Canvas.h"

#include <optional>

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

// A press on the canvas: the press position must lie in the click area, then the cell
// is taken from the pointer position read now. Returns the painted cell, or nothing when the
// press or the pointer is outside the grid (then neither canvas nor grid changes).
std::optional<level::CellIndex> PlaceTile(Canvas& surface, const drawing::TilePictures& pictures,
                                          level::LevelGrid& grid, level::TileType selected,
                                          platform::Point pressPosition,
                                          std::optional<platform::Point> pointerPosition);

} // namespace screen
