// The tile palette: a black panel with one picture button per tile type. Positions are in the
// panel's coordinates.
#pragma once

#include "level/LevelGrid.h"
#include "toolkit/Control.h"
#include "ui/PictureButton.h"

#include <array>

namespace ui {

inline constexpr platform::Size kPaletteSize{177, 145};
inline constexpr std::array<platform::Point, level::kTileTypeCount> kPaletteButtonPositions{
    {{3, 2}, {39, 2}, {74, 2}, {109, 2}, {144, 2}}};

class TilePalette : public platform::Panel {
public:
    TilePalette();

    // The button that chooses tile type `type` (typ0 to typ4).
    PictureButton& button(level::TileType type) { return *m_buttons[type]; }

private:
    std::array<PictureButton*, level::kTileTypeCount> m_buttons{};
};

} // namespace ui
