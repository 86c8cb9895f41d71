// A block of cells as text, the form the editor's copy and paste use: written like the level's
// rows, read back the same, and refused whole when it is not a rectangle of cells.
#include "level/LevelText.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace level {
namespace {

// Builds a CellBlock from rows given top to bottom; the width is taken from the first row, so rows
// must not be empty and each must be at least as long as the first.
CellBlock BlockOf(const std::vector<std::vector<TileType>>& rows) {
    CellBlock block(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
    for (int row = 0; row < block.height(); ++row)
        for (int column = 0; column < block.width(); ++column)
            block.setValue(column, row, rows[row][column]);
    return block;
}

// Concatenates part the given number of times, which gives texts of an exact byte length such as
// kBlockTextLimit.
std::string Repeated(const std::string& part, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += part;
    return text;
}

TEST(BlockText, WritesRowsAndReadsThemBack) {
    struct Case {
        std::vector<std::vector<TileType>> rows;
        const char* text;
    };
    // The cases show the spelling: 0 is '.', 1 to 4 are single digits, every other value
    // (negatives and both 32-bit limits included) sits in braces, and each row ends with a
    // newline.
    for (const Case& c : std::vector<Case>{
             {{{0}}, ".\n"},
             {{{1, 2, 3, 4}, {0, 9, -1, 0}}, "1234\n.{9}{-1}.\n"},
             {{{INT_MIN}, {INT_MAX}, {5}}, "{-2147483648}\n{2147483647}\n{5}\n"},
         }) {
        const CellBlock block = BlockOf(c.rows);
        EXPECT_EQ(BlockToText(block), c.text);
        // Reading the written text must give an equal block, so writing and reading undo each
        // other for these values.
        EXPECT_EQ(BlockFromText(c.text), block) << c.text;
    }
}

TEST(BlockText, ReadsTheWholeLevelsTextWithOrWithoutItsHeaderAndLenientLineEnds) {
    LevelGrid grid;
    // setCell takes a flat index over 24 cells a row: 30 is column 6 of row 1, and 263 is column
    // 23 of row 10, the last cell of the 24 by 11 grid, as the checks below expect.
    grid.setCell(0, 1);
    grid.setCell(30, 9);
    grid.setCell(263, 4);
    const std::string text = LevelToText(grid);
    const CellBlock block = BlockFromText(text);
    ASSERT_EQ(block.width(), 24);
    ASSERT_EQ(block.height(), 11);
    EXPECT_EQ(block.value(0, 0), 1);
    EXPECT_EQ(block.value(6, 1), 9);
    EXPECT_EQ(block.value(23, 10), 4);
    // Skipping the header and the newline after it must still read the same block.
    EXPECT_EQ(BlockFromText(text.substr(kLevelTextHeader.size() + 1)), block);
    // Windows line ends, no last line end, blank lines and comments around the rows.
    EXPECT_EQ(BlockFromText("\r\n# two rows\r\n12\r\n\r\n3{7}"), BlockOf({{1, 2}, {3, 7}}));
}

TEST(BlockText, TextThatIsNotARectangleOfCellsIsRefused) {
    struct Case {
        const char* what;
        std::string text;
        int line, column;
        const char* reason;
    };
    // Positions count from 1. A short or long row is reported just past its last byte, a bad cell
    // or number at its first byte, and text with no rows past its end. In a comment the bytes 0x7f
    // and 0x01 pass and only the NUL at column 4 is refused.
    const std::vector<Case> cases{
        {"nothing", "", 1, 1, "no rows of cells"},
        {"only comments and blank lines", "# a\n\n", 3, 1, "no rows of cells"},
        {"a ragged row", "123\n12\n", 2, 3, "row 2 has 2 cells, the first row 3"},
        {"a longer row", "1\n.{5}\n", 2, 5, "row 2 has 2 cells, the first row 1"},
        {"an unknown character", "12\n1x\n", 2, 2, "'x' is not a cell (. 1 2 3 4 or {number})"},
        {"a space", "1 2\n", 1, 2, "byte 0x20 is not a cell (. 1 2 3 4 or {number})"},
        {"a value beyond 32 bits", "{2147483648}\n", 1, 2,
         "2147483648 is outside -2147483648 to 2147483647"},
        {"an open brace", "1{12\n", 1, 2, "'{' without '}'"},
        {"25 cells in a row", std::string(25, '1') + "\n", 1, 25, "more than 24 cells in a row"},
        {"12 rows", Repeated(".\n", 12), 12, 1, "more than 11 rows"},
        {"a megabyte", Repeated("1", kBlockTextLimit), 1, 1, "text of 1 MB or more is not read"},
        {"a NUL in a row", std::string("12\0 3400\n", 9), 1, 3, "byte 0x00 is not text"},
        {"rows, then binary data in a comment", std::string("12\n34\n#\x7f\x01\0\x02", 10), 3, 4,
         "byte 0x00 is not text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            BlockFromText(c.text);
            // Getting here means the text was read without a throw, which each case must not
            // allow.
            ADD_FAILURE() << "read";
        } catch (const LevelTextError& error) {
            EXPECT_EQ(error.line(), c.line);
            EXPECT_EQ(error.column(), c.column);
            EXPECT_EQ(error.reason(), c.reason);
        }
    }
    // Just under a megabyte is read (and refused for what it holds, not for its size).
    try {
        // One byte under the limit passes the size check, so the error comes from the content: the
        // 25th '1' overflows a 24-cell row.
        BlockFromText(Repeated("1", kBlockTextLimit - 1));
        ADD_FAILURE() << "read";
    } catch (const LevelTextError& error) {
        EXPECT_EQ(error.reason(), "more than 24 cells in a row");
    }
}

} // namespace
} // namespace level
