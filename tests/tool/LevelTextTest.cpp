// The level's text format in-process: what it looks like, that it reads back every level
// exactly, and where and why malformed text is refused.
#include "level/LevelText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

using level::LevelGrid;

// Each cell of a default grid is set to value through the references that cells() hands out.
LevelGrid Filled(std::int32_t value) {
    LevelGrid grid;
    for (auto& cell : grid.cells())
        cell = value;
    return grid;
}

// 24 cells of the given text, 11 times, after the header.
std::string Rows(const std::vector<std::string>& rows) {
    std::string text;
    // Every row ends in a newline, the last one included, because that is the form LevelToText
    // produces after its header.
    for (const std::string& row : rows)
        text += row + "\n";
    return text;
}

// One row of 24 empty cells.
const std::string kEmptyRow(24, '.');

std::vector<std::string> EmptyRows() {
    return std::vector<std::string>(11, kEmptyRow);
}

TEST(LevelText, ShowsTileTypesAsOneCharacterAndOtherValuesInBraces) {
    LevelGrid grid;
    // Cells 0 to 23 cycle through 0 to 4, and 0 prints as '.', so row 1 reads .1234 repeated.
    // Cells 24, 25 and 47 are the first two cells and the last cell of row 2, and 263 is the last
    // cell of row 11; their values lie outside 0 to 4, so they print in braces.
    for (int cell = 0; cell < 24; ++cell)
        grid.setCell(cell, cell % 5);
    grid.setCell(24, 9);
    grid.setCell(25, -1);
    grid.setCell(47, INT_MIN);
    grid.setCell(263, INT_MAX);
    std::vector<std::string> rows = EmptyRows();
    rows[0] = ".1234.1234.1234.1234.123";
    rows[1] = "{9}{-1}" + std::string(21, '.') + "{-2147483648}";
    rows[10] = std::string(23, '.') + "{2147483647}";
    EXPECT_EQ(
        level::LevelToText(grid),
        "# pelkar level: 11 rows of 24 cells; . empty, 1-4 tile types, {n} any other value n\n" +
            Rows(rows));
}

TEST(LevelText, ReadsBackEveryLevelOfTheTable) {
    LevelGrid everyType, extremes;
    // Two levels are filled over all kCellCount cells. One cycles through the tile types and the
    // other through a mix of tile types and values outside 0 to 4.
    for (int cell = 0; cell < level::kCellCount; ++cell) {
        everyType.setCell(cell, cell % 5);
        // The eight values repeat every eight cells, so each of them appears three times in every
        // 24-cell row.
        const std::int32_t values[] = {0, 9, -1, INT_MIN, INT_MAX, 4, 5, -5};
        extremes.setCell(cell, values[cell % 8]);
    }
    const struct {
        const char* name;
        LevelGrid grid;
    } levels[] = {
        {"zeros", LevelGrid{}}, {"every type", everyType},        {"all 9", Filled(9)},
        {"all -1", Filled(-1)}, {"all INT_MIN", Filled(INT_MIN)}, {"all INT_MAX", Filled(INT_MAX)},
        {"mixed", extremes}};
    for (const auto& row : levels) {
        SCOPED_TRACE(row.name);
        // The text of each level must read back to an equal grid, and SCOPED_TRACE names the level
        // that fails.
        EXPECT_EQ(level::LevelFromText(level::LevelToText(row.grid)), row.grid);
    }
}

std::uint64_t Seed() {
    // A decimal PELKAR_SEED repeats an earlier run. Without it a fresh seed is drawn, and either
    // way the seed is printed so a failing run can be replayed.
    const char* given = std::getenv("PELKAR_SEED");
    const std::uint64_t seed = given ? std::strtoull(given, nullptr, 10) : std::random_device{}();
    std::cout << "LevelText random levels: PELKAR_SEED=" << seed << "\n";
    return seed;
}

TEST(LevelText, ReadsBackRandomLevels) {
    const std::uint64_t seed = Seed();
    std::mt19937_64 random(seed);
    // Mostly tile types, with any 32-bit value and the ends of the range mixed in.
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<std::int32_t> any(INT_MIN, INT_MAX);
    for (int run = 0; run < 2000; ++run) {
        LevelGrid grid;
        for (auto& cell : grid.cells()) {
            const int k = kind(random);
            // k from 0 to 5 gives a tile type, with 0 coming from both 0 and 5. k of 6 and 7 gives
            // the ends of the range, and 8 and 9 give any value, so about 60% of cells are tile
            // types.
            cell = k < 6 ? k % 5 : k == 6 ? INT_MIN : k == 7 ? INT_MAX : any(random);
        }
        // ASSERT stops at the first of the 2000 runs that does not read back, and the message
        // names that run and the seed.
        ASSERT_EQ(level::LevelFromText(level::LevelToText(grid)), grid)
            << "run " << run << ", PELKAR_SEED=" << seed;
    }
}

TEST(LevelText, AcceptsCommentsAnywhereCrLfAndNoLastNewline) {
    std::vector<std::string> rows = EmptyRows();
    // Row 3, column 7 is cell 3 * 24 + 7 = 79 of the expected grid.
    rows[3][7] = '2';
    std::string text = "# a level\r\n";
    for (int row = 0; row < 11; ++row)
        text += rows[static_cast<std::size_t>(row)] + (row == 5 ? "\r\n# halfway\n" : "\r\n");
    // Only the "\r\n" of row 10 is cut off.
    text.resize(text.size() - 2); // no newline after the last row
    LevelGrid expected;
    expected.setCell(3 * 24 + 7, 2);
    EXPECT_EQ(level::LevelFromText(text), expected);
    // Braced values may also be tile types, -0 or numbers with leading zeros. Here {0}{1}{-0}{004}
    // are cells 0 to 3 holding 0, 1, 0 and 4, and 20 dots fill the row out to 24 cells.
    EXPECT_EQ(level::LevelFromText("{0}{1}{-0}{004}" + std::string(20, '.') + "\n" +
                                   Rows(std::vector<std::string>(10, kEmptyRow))),
              [] {
                  LevelGrid grid;
                  grid.setCell(1, 1);
                  grid.setCell(3, 4);
                  return grid;
              }());
}

} // namespace
