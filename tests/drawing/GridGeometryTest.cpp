// Where cells lie on the screen and which cell a pixel selects: the bands of pointer positions
// that select each column and row, the edges of the grid area and of cells, points outside, the
// pictures' rectangles and the selection frame's.
#include "drawing/GridGeometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

namespace drawing {
namespace {

// One band of pointer positions along an axis that selects the same column (or row).
struct Band {
    int cell; // column or row
    int first;
    int last;
};

// Every position of each band selects its column or row, and the positions just outside
// select the neighbours (or nothing, past the click area).
void CheckBands(const char* axis, std::initializer_list<Band> bands, int areaEnd, auto&& positionOf,
                int stride) {
    for (const Band& band : bands) {
        SCOPED_TRACE(testing::Message() << axis << " " << band.cell);
        for (int at = band.first; at <= band.last; ++at) {
            ASSERT_EQ(kScreenGrid.cellAt(positionOf(at)), band.cell * stride) << "at " << at;
        }
        if (band.first > 0) {
            EXPECT_EQ(kScreenGrid.cellAt(positionOf(band.first - 1)), (band.cell - 1) * stride);
        }
        if (band.last + 1 < areaEnd) {
            EXPECT_EQ(kScreenGrid.cellAt(positionOf(band.last + 1)), (band.cell + 1) * stride);
        } else {
            EXPECT_EQ(kScreenGrid.cellAt(positionOf(band.last + 1)), std::nullopt);
        }
    }
}

TEST(CellAtTest, ColumnBands) {
    CheckBands(
        "column", {{0, 0, 43}, {1, 44, 75}, {11, 364, 395}, {22, 716, 747}, {23, 748, 779}},
        kScreenGrid.area.width,
        [](int x) {
            return platform::Point{x, 0};
        },
        1);
}

TEST(CellAtTest, RowBands) {
    CheckBands(
        "row", {{0, 0, 34}, {1, 35, 57}, {5, 127, 149}, {9, 219, 241}, {10, 242, 259}},
        kScreenGrid.area.height,
        [](int y) {
            return platform::Point{0, y};
        },
        level::kColumns);
}

TEST(CellAtTest, EdgesOfTheClickArea) {
    const struct {
        platform::Point point;
        std::optional<level::CellIndex> cell;
    } cases[] = {
        {{0, 0}, 0},
        {{43, 34}, 0},
        {{44, 35}, 25},
        {{779, 0}, 23},
        {{0, 259}, 240},
        {{779, 259}, 263},
        {{780, 0}, std::nullopt},
        {{0, 260}, std::nullopt},
        {{800, 265}, std::nullopt},
        {{-1, 0}, std::nullopt},
        {{0, -1}, std::nullopt},
        // Would truncate to column 0 / row 0 if the sign were not checked.
        {{-11, 5}, std::nullopt},
        {{5, -22}, std::nullopt},
        {{INT_MIN, INT_MIN}, std::nullopt},
        {{INT_MAX, INT_MAX}, std::nullopt},
    };
    for (const auto& [point, cell] : cases) {
        EXPECT_EQ(kScreenGrid.cellAt(point), cell) << "at (" << point.x << ", " << point.y << ")";
    }
}

TEST(CellOriginTest, CornersAndRowStarts) {
    const struct {
        level::CellIndex cell;
        platform::Point origin;
    } cases[] = {
        {0, {16, 11}},  {1, {48, 11}},    {23, {752, 11}},
        {24, {16, 34}}, {240, {16, 241}}, {263, {752, 241}},
    };
    for (const auto& [cell, origin] : cases) {
        const platform::Point got = kScreenGrid.cellOrigin(cell);
        EXPECT_EQ(got, origin) << "cell " << cell << " at (" << got.x << ", " << got.y << ")";
    }
}

// A click in the middle of the picture drawn for a cell lands in that cell, for all cells: the
// drawing and hit-test geometries agree.
TEST(CellOriginTest, ClickOnAPictureSelectsItsCell) {
    for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell) {
        const platform::Point origin = kScreenGrid.cellOrigin(cell);
        EXPECT_EQ(kScreenGrid.cellAt({origin.x + kScreenGrid.tile.width / 2,
                                      origin.y + kScreenGrid.tile.height / 2}),
                  cell);
    }
}

// The first and last pixels of a cell's click area in the middle of the grid, and the pixels just
// past them, which belong to the cells around it.
TEST(CellAtTest, EdgesOfACellInTheMiddle) {
    // Cell 131 (column 11, row 5) selects x 364 to 395 and y 127 to 149.
    const struct {
        platform::Point point;
        level::CellIndex cell;
    } cases[] = {
        {{364, 127}, 131}, {{395, 127}, 131}, {{364, 149}, 131}, {{395, 149}, 131},
        {{363, 127}, 130}, {{396, 149}, 132}, {{364, 126}, 107}, {{395, 150}, 155},
        {{363, 126}, 106}, {{396, 150}, 156},
    };
    for (const auto& [point, cell] : cases) {
        EXPECT_EQ(kScreenGrid.cellAt(point), cell) << "at (" << point.x << ", " << point.y << ")";
    }
}

TEST(CellRectTest, PicturesOfTheCornersAndAMiddleCell) {
    const struct {
        level::CellIndex cell;
        platform::Rect picture;
    } cases[] = {
        {0, {16, 11, 31, 22}},     {23, {752, 11, 31, 22}}, // beyond the area's right edge: the
                                                            // area cuts it off
        {131, {368, 126, 31, 22}}, {240, {16, 241, 31, 22}}, {263, {752, 241, 31, 22}},
    };
    for (const auto& [cell, picture] : cases) {
        EXPECT_EQ(kScreenGrid.cellRect(cell), picture) << "cell " << cell;
    }
}

// The frame's border lies on the grid lines: through the first column and row of the first
// cell's picture, and one pixel past the last cell's pitch.
TEST(FrameAroundTest, OneCellABlockAndTheWholeLevel) {
    const struct {
        level::CellRect cells;
        platform::Rect frame;
    } cases[] = {
        {{0, 0, 1, 1}, {16, 11, 33, 24}},
        {{23, 10, 1, 1}, {752, 241, 33, 24}},
        {{3, 3, 4, 3}, {112, 80, 129, 70}},
        {level::kWholeLevel, {16, 11, 769, 254}},
    };
    for (const auto& [cells, frame] : cases) {
        const platform::Rect got = kScreenGrid.frameAround(cells);
        EXPECT_EQ(got, frame) << "cells " << cells.column << "," << cells.row << " " << cells.width
                              << "x" << cells.height;
        // Its top-left corner is the first cell's picture's.
        EXPECT_EQ((platform::Point{got.x, got.y}),
                  kScreenGrid.cellOrigin(level::CellIndexOf(cells.column, cells.row)));
    }
}

} // namespace
} // namespace drawing
