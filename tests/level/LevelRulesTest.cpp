/*
 * Checks that each rule of a small game file reports what a level breaks, or nothing when the
 * level keeps it. Levels are written as short row strings that Drawn pads into full level text. A
 * parameterized test runs a table of cases, putting each rule's problem, or an empty string, in
 * rule order beside the expected list. Two more tests cover types the game leaves unnamed and the
 * counting of every tile value.
 */
#include "level/LevelRules.h"
#include "level/LevelText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace level {
namespace {

// A game whose levels have one start, at least one exit, and every exit reachable from the
// start over floor.
constexpr char kGame[] = R"([tiles]
0 = "floor"
1 = "wall"
3 = "start"
4 = "exit"

[[rules]]
count = "start"
min = 1
max = 1

[[rules]]
count = "exit"
min = 1

[[rules]]
reach = { from = "start", to = "exit", through = ["floor"] }
)";

// The level drawn by its top rows (the rest floor), each row padded with floor to 24 cells.
LevelGrid Drawn(std::vector<std::string> rows) {
    std::string text;
    for (int row = 0; row < kRows; ++row) {
        // Rows past the given ones are empty and so become all floor.
        std::string line = row < static_cast<int>(rows.size()) ? rows[row] : "";
        // A braced value is one cell.
        int cells = 0;
        // Each step counts one cell, and at a brace the index jumps to the closing brace:
        // "{9}.......2...........4" counts 21 cells and gets 3 dots of padding.
        for (std::size_t at = 0; at < line.size(); ++at, ++cells)
            if (line[at] == '{')
                at = line.find('}', at);
        text += line + std::string(kColumns - cells, '.') + "\n";
    }
    return LevelFromText(text);
}

struct Case {
    const char* name;
    std::vector<std::string> rows;
    // What is wrong by each of the three rules, "" when the level keeps it.
    std::vector<std::string> problems;
};

// Rows and columns in the messages count from 1, so in ExitBehindWall the exit is the fifth
// character of the second row. Several unreachable exits share one message, separated by
// semicolons. A missing start fails the reach rule only when an exit is there, as NoStart and
// Empty show.
const Case kCases[] = {
    {"Playable", {"3..4"}, {"", "", ""}},
    {"ExitAcrossTheLevel",
     {"3", "", "", "", "", "", "", "", "", "", "{9}.......2...........4"},
     {"", "", ""}},
    {"ExitNextToStart", {"1111", "1341", "1111"}, {"", "", ""}},
    {"ExitBehindWall",
     {"3.1..", "..1.4", "111.."},
     {"", "",
      "exit at row 2, column 5 cannot be "
      "reached from start"}},
    {"ExitClosedInACorner",
     {"3", "", "", "", "", "", "", "", "", "......................11", "......................14"},
     {"", "", "exit at row 11, column 24 cannot be reached from start"}},
    {"DiagonalIsNotSideBySide",
     {"3..1.", "..141", "...1."},
     {"", "", "exit at row 2, column 4 cannot be reached from start"}},
    {"TileOfAnotherTypeBlocks",
     {"3..2.", "..242", "...2."},
     {"", "", "exit at row 2, column 4 cannot be reached from start"}},
    {"SomeExitsUnreachable",
     {"3..4..1..41", "......1..41", "......1111"},
     {"", "", "exit at row 1, column 10; row 2, column 10 cannot be reached from start"}},
    {"TwoStarts", {"3.1.3", "..1.4"}, {"2 cells of start, at most 1", "", ""}},
    {"NoStart",
     {"..4"},
     {"no cell of start, at least 1", "", "no cell of start to reach exit from"}},
    {"NoExit", {"3"}, {"", "no cell of exit, at least 1", ""}},
    {"Empty", {}, {"no cell of start, at least 1", "no cell of exit, at least 1", ""}},
};

class LevelRules : public testing::TestWithParam<Case> {};

TEST_P(LevelRules, ProblemsAreNamed) {
    const ProjectFile game = ParseProjectFile(kGame, "pelkar.toml");
    const LevelGrid grid = Drawn(GetParam().rows);
    std::vector<std::string> problems;
    for (const ProjectRule& rule : game.rules)
        problems.push_back(RuleProblem(game, rule, grid).value_or(""));
    EXPECT_EQ(problems, GetParam().problems);
}

// Each case's test takes its name from the name field.
INSTANTIATE_TEST_SUITE_P(Rules, LevelRules, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LevelRules, TypesWithoutNamesAreNumbered) {
    const ProjectFile game = ParseProjectFile(
        "[[rules]]\ncount = 2\nmax = 0\n[[rules]]\nreach = { from = 3, to = 4 }\n", "pelkar.toml");
    const LevelGrid grid = Drawn({"3.4", "2"});
    // The game names no tiles, so messages give type numbers; the single 2 in the second row
    // breaks max = 0.
    EXPECT_EQ(RuleProblem(game, game.rules[0], grid), "1 cell of 2, at most 0");
    // Without `through` an exit must touch the start.
    EXPECT_EQ(RuleProblem(game, game.rules[1], grid),
              "4 at row 1, column 3 cannot be reached from 3");
    // Start and exit side by side keep the reach rule without a through list.
    EXPECT_EQ(RuleProblem(game, game.rules[1], Drawn({"34"})), std::nullopt);
}

TEST(LevelRules, CountsEveryType) {
    const TypeCounts counts = CountTypes(Drawn({"1122233334", "{7}{-1}"}));
    // Indexed by tile value: two 1s, three 2s, four 3s and one 4. The two braced values count
    // under other, and floor holds the remaining 252 cells.
    EXPECT_EQ(counts.types, (std::array<int, kTileTypeCount>{264 - 12, 2, 3, 4, 1}));
    EXPECT_EQ(counts.other, 2);
}

} // namespace
} // namespace level
