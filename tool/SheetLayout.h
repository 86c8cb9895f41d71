// Where a sheet of levels puts each level: cells in rows from the top-left, each the level's
// picture with its label beneath, a margin of kSheetMargin pixels around and between cells.
#pragma once

#include "pixels/Geometry.h"

#include <cstdint>
#include <optional>

namespace tool {

inline constexpr int kSheetMargin = 8;
// The label's line starts this far below the picture, and the cell ends as far below the line.
inline constexpr int kLabelGap = 2;
inline constexpr int kMaximumSheetScale = 16;

// A picture drawn `times` as large and then `over` times as small (over is 1, 2 or 4).
struct SheetScale {
    int times = 1;
    int over = 1;
};

class SheetLayout {
public:
    // `columns` unset: the number of columns that makes the sheet nearest to square (the
    // fewest of those equally near).
    SheetLayout(int count, SheetScale scale, int lineHeight, std::optional<int> columns);

    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    // In 64 bits: a layout of many levels may be wider or taller than an int holds. A sheet is
    // only drawn when both fit.
    std::int64_t width() const {
        return kSheetMargin + std::int64_t{m_columns} * (m_pictureWidth + kSheetMargin);
    }
    std::int64_t height() const {
        return kSheetMargin + std::int64_t{m_rows} * (cellHeight() + kSheetMargin);
    }
    // The height of a row of cells with the margin above it.
    int bandHeight() const { return cellHeight() + kSheetMargin; }
    int pictureWidth() const { return m_pictureWidth; }
    int pictureHeight() const { return m_pictureHeight; }

    // The top-left corner of the picture of the level at `index`, and of its label's line.
    platform::Point pictureAt(int index) const;
    platform::Point labelAt(int index) const;

private:
    int cellHeight() const { return m_pictureHeight + 2 * kLabelGap + m_lineHeight; }

    int m_pictureWidth;
    int m_pictureHeight;
    int m_lineHeight;
    int m_columns = 1;
    int m_rows = 1;
};

} // namespace tool
