// The grid area of the canvas (x < 780, y < 260 in screen pixels): which picture a cell shows and
// where, the grid overlay drawn over the cells on every frame, and the whole area drawn into a
// bitmap of its own. Nothing here needs a display, so programs without a window can draw it too.
#pragma once

#include "drawing/PictureCatalogue.h"
#include "level/LevelGrid.h"
#include "pixels/Geometry.h"
#include "pixels/Image.h"
#include "pixels/Pixels.h"

#include <array>
#include <optional>
#include <string_view>

namespace drawing {

// The grid lines: a colour-keyed picture of the catalogue, drawn at this point on every frame.
inline constexpr std::string_view kGridOverlayName = "cells";
inline constexpr platform::Point kGridOverlayOrigin{16, 11};
inline constexpr platform::Size kGridAreaSize{level::kClickAreaRight, level::kClickAreaBottom};

// The pictures of tile types 0 to 4, looked up once.
class TilePictures {
public:
    explicit TilePictures(const PictureCatalogue& catalogue);
    // nullptr for a value that is not a tile type.
    const platform::Image* forType(level::TileType type) const;

private:
    std::array<const platform::Image*, level::kTileTypeCount> m_pictures{};
};

// What a cell holding `type` draws: its tile picture with the top-left corner at the cell origin.
struct TileDrawing {
    const platform::Image* picture = nullptr;
    platform::Point at;
};
// Nothing for a value outside 0 to 4: such a cell draws nothing.
std::optional<TileDrawing> TileDrawingFor(const TilePictures& pictures, level::TileType type,
                                          level::CellIndex cell);

// Whether the grid overlay is drawn over the cells.
enum class GridLines { Shown, Hidden };

// The grid area as the editor shows the level after loading it: black, every cell's picture, and
// the grid overlay over them (or, with GridLines::Hidden, the cells alone).
platform::Bitmap DrawGridArea(const PictureCatalogue& catalogue, const TilePictures& pictures,
                              const level::LevelGrid& grid, GridLines lines = GridLines::Shown);

} // namespace drawing
