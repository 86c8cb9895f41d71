// The many-cell painting tools on a level, as tables: a level before, one tool, the level after.
// Levels are written in the level's text form, one string per row.
#include "level/LevelTools.h"
#include "level/LevelText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace level {
namespace {

// One character per cell: 'n' stands for 9, which no tile type has.
LevelGrid Level(const std::vector<std::string>& rows) {
    // Builds the level text row by row, writing each n as the braced value {9} and every other
    // character as it stands, then parses it. Rows are not padded, so each table row is written at
    // its full width.
    std::string text;
    for (const std::string& row : rows) {
        for (const char c : row)
            text += c == 'n' ? std::string("{9}") : std::string(1, c);
        text += "\n";
    }
    return LevelFromText(text);
}

// The rows of a level, to show in a failure.
std::string Rows(const LevelGrid& grid) {
    // Starts with a newline so that a failure prints the rows below the message, aligned.
    std::string rows(1, '\n');
    // Drops the header and the character after it, leaving only the rows.
    rows += LevelToText(grid).substr(kLevelTextHeader.size() + 1);
    return rows;
}

// One table row: a description for the trace, the level before, the tool applied to it, and the
// level expected after.
struct ToolRow {
    const char* what;
    std::vector<std::string> before;
    std::function<void(LevelGrid&)> tool;
    std::vector<std::string> after;
};

// Each row starts from its own fresh level, so no row depends on the ones before it.
void RunTools(const std::vector<ToolRow>& rows) {
    for (const ToolRow& row : rows) {
        SCOPED_TRACE(row.what);
        LevelGrid grid = Level(row.before);
        row.tool(grid);
        // Compares the text forms rather than the grids, so that a mismatch prints both levels as
        // rows.
        EXPECT_EQ(Rows(grid), Rows(Level(row.after)));
    }
}

// Eleven rows of 24 dots: all 264 cells hold 0.
const std::vector<std::string> kEmpty(11, std::string(24, '.'));

// A level (n is 9) with walls of 1 that split it into regions: a ring around (2..6, 1..4) holding a
// value no tile type has, a corridor of 3 bent round a corner, and 2s touching only at a diagonal.
const std::vector<std::string> kRegions{
    "........................", //
    ".11111..................", //
    ".1nnn1..................", //
    ".1n1n1.....333..........", //
    ".11111....3.............", //
    "..........3.............", //
    "..........3333..........", //
    "........................", //
    "...2....................", //
    "....2...................", //
    "........................", //
};

// Cells are given as row * 24 + column. Filling from row 2, column 2 takes the five 9s inside the
// ring but not the 1 they surround. Filling from row 1, column 1 takes the whole ring and also the
// inner 1 at row 3, column 3, which joins the ring through the cell below it.
TEST(LevelTools, FloodFillTakesThe4ConnectedCellsOfTheSameValue) {
    // From row 6, column 13 the fill climbs the corridor at column 10 but stops short of the 3s in
    // row 3, which touch it only at a corner. The 2 at row 8, column 3 touches the other 2 only
    // diagonally, so it alone becomes 0. Filling cell 0 with the 0 it already holds leaves the
    // level as it was.
    RunTools({
        {"the empty level fills whole", kEmpty, [](LevelGrid& grid) { FloodFill(grid, 100, 4); },
         std::vector<std::string>(11, std::string(24, '4'))},
        {"a region of a value no tile type has, inside a ring",
         kRegions,
         [](LevelGrid& grid) { FloodFill(grid, 2 * 24 + 2, 3); },
         {
             "........................", //
             ".11111..................", //
             ".13331..................", //
             ".13131.....333..........", //
             ".11111....3.............", //
             "..........3.............", //
             "..........3333..........", //
             "........................", //
             "...2....................", //
             "....2...................", //
             "........................", //
         }},
        {"a bent corridor, not its diagonal neighbour",
         kRegions,
         [](LevelGrid& grid) { FloodFill(grid, 6 * 24 + 13, 4); },
         {
             "........................", //
             ".11111..................", //
             ".1nnn1..................", //
             ".1n1n1.....333..........", //
             ".11111....4.............", //
             "..........4.............", //
             "..........4444..........", //
             "........................", //
             "...2....................", //
             "....2...................", //
             "........................", //
         }},
        {"a cell touching its like only at a corner fills alone",
         kRegions,
         [](LevelGrid& grid) { FloodFill(grid, 8 * 24 + 3, 0); },
         {
             "........................", //
             ".11111..................", //
             ".1nnn1..................", //
             ".1n1n1.....333..........", //
             ".11111....3.............", //
             "..........3.............", //
             "..........3333..........", //
             "........................", //
             "........................", //
             "....2...................", //
             "........................", //
         }},
        {"the ring of 1s",
         kRegions,
         [](LevelGrid& grid) { FloodFill(grid, 1 * 24 + 1, 2); },
         {
             "........................", //
             ".22222..................", //
             ".2nnn2..................", //
             ".2n2n2.....333..........", //
             ".22222....3.............", //
             "..........3.............", //
             "..........3333..........", //
             "........................", //
             "...2....................", //
             "....2...................", //
             "........................", //
         }},
        {"the value the region holds already: nothing changes", kRegions,
         [](LevelGrid& grid) { FloodFill(grid, 0, 0); }, kRegions},
    });
}

// A level whose corners and edges are easy to follow: letters of the tile types and 9s in the
// corners of a 4 x 3 block at columns 2..5, rows 1..3.
const std::vector<std::string> kPattern{
    "1......................2", //
    "..1234..................", //
    "..n..4..................", //
    "..3..n..................", //
    "........................", //
    "........................", //
    "........................", //
    "........................", //
    "........................", //
    "........................", //
    "4......................3", //
};
// Given as column, row, width, height: columns 2..5 and rows 1..3.
constexpr CellRect kBlock{2, 1, 4, 3};

// Each rectangle case leaves the cells outside the rectangle alone, so the four corner values stay
// put. Shifts wrap round: what leaves one side comes back in at the other, inside the rectangle
// when one is given. In the block, shifting right turns the top row 1234 into 4123.
TEST(LevelTools, FillClearShiftAndMirrorOfTheWholeLevelAndOfARectangle) {
    // Mirroring the whole level left-right sends column c to column 23 - c, so the block's columns
    // 2..5 land reversed at columns 18..21.
    RunTools({
        {"fill a rectangle, values no tile type has included",
         kPattern,
         [](LevelGrid& grid) { FillCells(grid, kBlock, 2); },
         {
             "1......................2", //
             "..2222..................", //
             "..2222..................", //
             "..2222..................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "4......................3", //
         }},
        {"clear one cell",
         kPattern,
         [](LevelGrid& grid) {
             // Column 23, row 0, one cell: the 2 in the top-right corner, cleared by filling it
             // with 0.
             FillCells(grid, {23, 0, 1, 1}, 0);
         },
         {
             "1.......................", //
             "..1234..................", //
             "..n..4..................", //
             "..3..n..................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "4......................3", //
         }},
        {"shift the whole level right: the last column comes in at the left",
         kPattern,
         [](LevelGrid& grid) { ShiftCells(grid, kWholeLevel, ShiftDirection::Right); },
         {
             "21......................", //
             "...1234.................", //
             "...n..4.................", //
             "...3..n.................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "34......................", //
         }},
        {"shift the whole level left",
         kPattern,
         [](LevelGrid& grid) { ShiftCells(grid, kWholeLevel, ShiftDirection::Left); },
         {
             "......................21", //
             ".1234...................", //
             ".n..4...................", //
             ".3..n...................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "......................34", //
         }},
        {"shift the whole level up: the top row comes in at the bottom",
         kPattern,
         [](LevelGrid& grid) { ShiftCells(grid, kWholeLevel, ShiftDirection::Up); },
         {
             "..1234..................", //
             "..n..4..................", //
             "..3..n..................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "4......................3", //
             "1......................2", //
         }},
        {"shift the whole level down",
         kPattern,
         [](LevelGrid& grid) { ShiftCells(grid, kWholeLevel, ShiftDirection::Down); },
         {
             "4......................3", //
             "1......................2", //
             "..1234..................", //
             "..n..4..................", //
             "..3..n..................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
         }},
        {"shift inside a rectangle right: wraps inside it",
         kPattern,
         [](LevelGrid& grid) { ShiftCells(grid, kBlock, ShiftDirection::Right); },
         {
             "1......................2", //
             "..4123..................", //
             "..4n....................", //
             "..n3....................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "4......................3", //
         }},
        {"shift inside a rectangle left",
         kPattern,
         [](LevelGrid& grid) { ShiftCells(grid, kBlock, ShiftDirection::Left); },
         {
             "1......................2", //
             "..2341..................", //
             "....4n..................", //
             "....n3..................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "4......................3", //
         }},
        {"shift inside a rectangle up",
         kPattern,
         [](LevelGrid& grid) { ShiftCells(grid, kBlock, ShiftDirection::Up); },
         {
             "1......................2", //
             "..n..4..................", //
             "..3..n..................", //
             "..1234..................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "4......................3", //
         }},
        {"shift inside a rectangle down",
         kPattern,
         [](LevelGrid& grid) { ShiftCells(grid, kBlock, ShiftDirection::Down); },
         {
             "1......................2", //
             "..3..n..................", //
             "..1234..................", //
             "..n..4..................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "4......................3", //
         }},
        {"shift a one-column rectangle sideways: nothing moves", kPattern,
         [](LevelGrid& grid) {
             // The rectangle is one column wide, so each of its rows wraps onto itself.
             ShiftCells(grid, {2, 1, 1, 3}, ShiftDirection::Left);
         },
         kPattern},
        {"mirror the whole level left-right",
         kPattern,
         [](LevelGrid& grid) { MirrorCells(grid, kWholeLevel, MirrorAxis::LeftRight); },
         {
             "2......................1", //
             "..................4321..", //
             "..................4..n..", //
             "..................n..3..", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "3......................4", //
         }},
        {"mirror the whole level top-bottom",
         kPattern,
         [](LevelGrid& grid) { MirrorCells(grid, kWholeLevel, MirrorAxis::TopBottom); },
         {
             "4......................3", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "..3..n..................", //
             "..n..4..................", //
             "..1234..................", //
             "1......................2", //
         }},
        {"mirror a rectangle left-right",
         kPattern,
         [](LevelGrid& grid) { MirrorCells(grid, kBlock, MirrorAxis::LeftRight); },
         {
             "1......................2", //
             "..4321..................", //
             "..4..n..................", //
             "..n..3..................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "4......................3", //
         }},
        {"mirror a rectangle top-bottom",
         kPattern,
         [](LevelGrid& grid) { MirrorCells(grid, kBlock, MirrorAxis::TopBottom); },
         {
             "1......................2", //
             "..3..n..................", //
             "..n..4..................", //
             "..1234..................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "........................", //
             "4......................3", //
         }},
    });
}

// Pasting puts the block's top-left cell at the given column and row. The parts that fall outside
// the level are dropped, not wrapped.
TEST(LevelTools, APasteIsClippedAtEveryEdgeAndCorner) {
    // The 4 x 3 block of kPattern pasted into an empty level at each position.
    const CellBlock block = CopyCells(Level(kPattern), kBlock);
    // Every expected level below is laid out for this size, so the test stops here if the size
    // differs.
    ASSERT_EQ(block.width(), 4);
    ASSERT_EQ(block.height(), 3);
    // Makes a tool that pastes the block at one position. The block is captured by reference and
    // outlives the RunTools call below.
    const auto pasted = [&block](int column, int row) {
        return [&block, column, row](LevelGrid& grid) { PasteCells(grid, block, column, row); };
    };
    // Each expectation starts empty, and only the rows the paste reaches are set.
    std::vector<std::string> topLeft = kEmpty, rightBottom = kEmpty, bottomLeft = kEmpty,
                             bottomRight = kEmpty, left = kEmpty, right = kEmpty, top = kEmpty,
                             bottom = kEmpty, inside = kEmpty;
    // At (-1, -1) the block's first row and first column fall outside. That leaves columns 1..3 of
    // its rows 1 and 2 at the top-left: ..4 and ..n.
    topLeft[0] = "..4" + std::string(21, '.');
    topLeft[1] = "..n" + std::string(21, '.');
    // At (22, 9) only two columns and two rows fit, giving 12 and n. in the corner.
    rightBottom[9] = std::string(22, '.') + "12";
    rightBottom[10] = std::string(22, '.') + "n.";
    // At (-2, 10) only the first row fits, and of that row only columns 2 and 3, the 34.
    bottomLeft[10] = "34" + std::string(22, '.');
    // At (23, 10) a single cell fits, the block's top-left 1.
    bottomRight[10] = std::string(23, '.') + "1";
    // At (-1, 5) all three rows fit, each without its first column.
    left[5] = "234" + std::string(21, '.');
    left[6] = "..4" + std::string(21, '.');
    left[7] = "..n" + std::string(21, '.');
    // At (21, 4) the first three columns fit, and the last one is clipped past column 23.
    right[4] = std::string(21, '.') + "123";
    right[5] = std::string(21, '.') + "n..";
    right[6] = std::string(21, '.') + "3..";
    // At (10, -1) the block's top row is cut off, and the other two rows land in rows 0 and 1.
    top[0] = std::string(10, '.') + "n..4" + std::string(10, '.');
    top[1] = std::string(10, '.') + "3..n" + std::string(10, '.');
    // At (10, 9) only the top two rows fit, landing in rows 9 and 10.
    bottom[9] = std::string(10, '.') + "1234" + std::string(10, '.');
    bottom[10] = std::string(10, '.') + "n..4" + std::string(10, '.');
    // At (20, 8) the block fits exactly into the bottom-right corner, columns 20..23 and rows
    // 8..10.
    inside[8] = std::string(20, '.') + "1234";
    inside[9] = std::string(20, '.') + "n..4";
    inside[10] = std::string(20, '.') + "3..n";
    // The last case starts at column 24, one past the last column, so no cell is written.
    RunTools({
        {"top-left corner, from above and left", kEmpty, pasted(-1, -1), topLeft},
        {"inside, touching the bottom-right corner", kEmpty, pasted(20, 8), inside},
        {"beyond the right edge near the bottom", kEmpty, pasted(22, 9), rightBottom},
        {"beyond the bottom-left corner", kEmpty, pasted(-2, 10), bottomLeft},
        {"beyond the bottom-right corner", kEmpty, pasted(23, 10), bottomRight},
        {"beyond the left edge", kEmpty, pasted(-1, 5), left},
        {"beyond the right edge", kEmpty, pasted(21, 4), right},
        {"beyond the top edge", kEmpty, pasted(10, -1), top},
        {"beyond the bottom edge", kEmpty, pasted(10, 9), bottom},
        {"wholly outside: nothing", kEmpty, pasted(24, 0), kEmpty},
    });
}

// Cells are row * 24 + column: 5 * 24 + 7 is row 5, column 7, and 2 * 24 + 3 is row 2, column 3.
// The rectangle therefore starts at column 3, row 2 and spans 5 columns and 4 rows. Swapping the
// two cells gives the same rectangle.
TEST(LevelTools, TheRectangleFromMarkToPointedCellIncludesBothEitherWayRound) {
    struct Case {
        CellIndex mark, pointed;
        CellRect expected;
    };
    // Cell 23 is the top-right corner and 240 = 10 * 24 is the bottom-left, so the corners of
    // either diagonal give the whole level.
    for (const Case& c : std::vector<Case>{
             {0, 0, {0, 0, 1, 1}},
             {0, 263, kWholeLevel},
             {263, 0, kWholeLevel},
             {23, 240, kWholeLevel},
             {5 * 24 + 7, 2 * 24 + 3, {3, 2, 5, 4}},
             {2 * 24 + 7, 5 * 24 + 3, {3, 2, 5, 4}},
         }) {
        // A failure names the mark and the pointed cell.
        EXPECT_EQ(RectBetween(c.mark, c.pointed), c.expected) << c.mark << " to " << c.pointed;
    }
}

TEST(LevelTools, ChangedCellsListsOnlyTheCellsThatDiffer) {
    LevelGrid before = Level(kPattern);
    LevelGrid after = before;
    // Row 4, column 0 already holds 0, so the fill changes nothing and no change is listed.
    FloodFill(after, 4 * 24, 0); // already 0
    EXPECT_TRUE(ChangedCells(before, after).empty());
    after.setCell(263, 7);
    after.setCell(1, 2);
    // Each change gives the cell, its old value and its new value; cell 263, the bottom-right
    // corner, held 3 in kPattern. The list follows cell order, not the order in which the cells
    // were set.
    const std::vector<CellChange> expected{{1, 0, 2}, {263, 3, 7}};
    EXPECT_EQ(ChangedCells(before, after), expected);
}

} // namespace
} // namespace level
