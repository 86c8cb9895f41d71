/*
 * Chooses a sheet's grid once, in the constructor; pictureAt and labelAt then put index i at
 * column i % columns and row i / columns, each step one cell plus kSheetMargin.
 */
#include "tool/SheetLayout.h"

#include "drawing/GridArea.h"

#include <algorithm>
#include <cmath>

namespace tool {

SheetLayout::SheetLayout(int count, SheetScale scale, int lineHeight, std::optional<int> columns)
    : m_pictureWidth(drawing::kGridAreaSize.width * scale.times / scale.over),
      m_pictureHeight(drawing::kGridAreaSize.height * scale.times / scale.over),
      m_lineHeight(lineHeight) {
    // Ceiling division: 10 levels in 4 columns take (10 + 3) / 4 = 3 rows.
    const auto rowsFor = [&](int across) { return (count + across - 1) / across; };
    if (columns) {
        m_columns = std::clamp(*columns, 1, std::max(count, 1));
    } else {
        int chosen = 1;
        double best = 0;
        for (int across = 1; across <= std::max(count, 1); ++across) {
            // Setting both members first lets width() and height() measure this candidate; the
            // absolute log scores a 2:1 and a 1:2 sheet alike (about 0.69), and the strict < keeps
            // the fewest columns on a tie.
            m_columns = across;
            m_rows = rowsFor(across);
            const double away = std::abs(std::log(static_cast<double>(width()) / height()));
            if (across == 1 || away < best) {
                best = away;
                chosen = across;
            }
        }
        m_columns = chosen;
    }
    m_rows = std::max(1, rowsFor(m_columns));
}

platform::Point SheetLayout::pictureAt(int index) const {
    return {kSheetMargin + index % m_columns * (m_pictureWidth + kSheetMargin),
            kSheetMargin + index / m_columns * (cellHeight() + kSheetMargin)};
}

platform::Point SheetLayout::labelAt(int index) const {
    const platform::Point picture = pictureAt(index);
    return {picture.x, picture.y + m_pictureHeight + kLabelGap};
}

} // namespace tool
