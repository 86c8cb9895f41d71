#include "ui/TilePalette.h"

#include "drawing/GridGeometry.h"

namespace ui {

TilePalette::TilePalette() : Panel(platform::Rgb565(0, 0, 0)) {
    setSize(kPaletteSize);
    for (level::TileType type = 0; type < level::kTileTypeCount; ++type) {
        PictureButton& button = addChild<PictureButton>();
        // Until the pictures are given, a button is an empty area of the tile's size.
        button.setSize(drawing::kScreenGrid.tile);
        button.setRestingPosition(kPaletteButtonPositions[type]);
        m_buttons[type] = &button;
    }
}

} // namespace ui
