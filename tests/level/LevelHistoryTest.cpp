// The history of level changes: steps recorded, taken back and applied again on a grid, as
// tables of actions with the grid and the counts checked after each.
#include "level/LevelHistory.h"
#include "level/LevelTools.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace level {
namespace {

struct CellValue {
    CellIndex cell;
    TileType value;
};

LevelGrid GridOf(const std::vector<CellValue>& cells) {
    LevelGrid grid;
    for (CellValue entry : cells)
        grid.setCell(entry.cell, entry.value);
    return grid;
}

// Two levels as a Load would bring them, with values no tile type has.
const LevelGrid kLoadedA = GridOf({{0, 1}, {3, INT_MIN}, {100, 7}, {263, 4}});
const LevelGrid kLoadedB = GridOf({{0, 2}, {3, 2}, {200, -1}});

enum class Action { Paint, Load, New, Undo, Redo };

struct Row {
    Action action;
    CellIndex cell = 0;                // Paint
    TileType value = 0;                // Paint
    const LevelGrid* loaded = nullptr; // Load
    std::vector<CellValue> expected;   // the cells that are not 0 afterwards
    std::size_t undoCount = 0;
    std::size_t redoCount = 0;
    std::optional<TouchedCells> touched = std::nullopt; // Undo, Redo
};

std::string Describe(const Row& row) {
    switch (row.action) {
    case Action::Paint:
        return "paint " + std::to_string(row.value) + " into cell " + std::to_string(row.cell);
    case Action::Load:
        return row.loaded == &kLoadedA ? "load A" : "load B";
    case Action::New:
        return "new";
    case Action::Undo:
        return "undo";
    case Action::Redo:
        return "redo";
    }
    return "";
}

// Applies each row to a grid the way the editor does (change the grid, then record the change)
// and checks the grid, the counts and what undo and redo report.
void RunSteps(LevelHistory& history, const std::vector<Row>& rows) {
    LevelGrid grid;
    int number = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "row " << ++number << ": " << Describe(row));
        std::optional<TouchedCells> touched;
        const LevelGrid before = grid;
        switch (row.action) {
        case Action::Paint: {
            const TileType old = grid.cell(row.cell);
            grid.setCell(row.cell, row.value);
            history.recordCell(row.cell, old, row.value);
            break;
        }
        case Action::Load:
            grid = *row.loaded;
            history.recordGrid(before, grid);
            break;
        case Action::New:
            ClearGrid(grid);
            history.recordGrid(before, grid);
            break;
        case Action::Undo:
            touched = history.undo(grid);
            break;
        case Action::Redo:
            touched = history.redo(grid);
            break;
        }
        EXPECT_EQ(grid, GridOf(row.expected));
        EXPECT_EQ(history.undoCount(), row.undoCount);
        EXPECT_EQ(history.redoCount(), row.redoCount);
        if (row.action == Action::Undo || row.action == Action::Redo) {
            EXPECT_EQ(touched, row.touched);
        }
    }
}

TouchedCells OneCell(CellIndex cell) {
    return {cell};
}
// A New or a Load touches every cell.
TouchedCells EveryCell() {
    TouchedCells cells;
    for (CellIndex cell = 0; cell < kCellCount; ++cell)
        cells.push_back(cell);
    return cells;
}
const TouchedCells WholeGrid = EveryCell();

TEST(LevelHistoryTest, UndoAndRedoRestoreEveryValue) {
    LevelHistory history;
    RunSteps(
        history,
        {
            {Action::Undo, 0, 0, nullptr, {}, 0, 0, std::nullopt},
            {Action::Paint, 5, 2, nullptr, {{5, 2}}, 1, 0},
            {Action::Paint, 5, 2, nullptr, {{5, 2}}, 1, 0}, // the same value: no change
            {Action::Paint, 5, 3, nullptr, {{5, 3}}, 2, 0},
            {Action::Load, 0, 0, &kLoadedA, {{0, 1}, {3, INT_MIN}, {100, 7}, {263, 4}}, 3, 0},
            {Action::Paint, 100, 0, nullptr, {{0, 1}, {3, INT_MIN}, {263, 4}}, 4, 0},
            {Action::Undo,
             0,
             0,
             nullptr,
             {{0, 1}, {3, INT_MIN}, {100, 7}, {263, 4}},
             3,
             1,
             OneCell(100)},
            {Action::Undo, 0, 0, nullptr, {{5, 3}}, 2, 2, WholeGrid},
            {Action::Undo, 0, 0, nullptr, {{5, 2}}, 1, 3, OneCell(5)},
            {Action::Undo, 0, 0, nullptr, {}, 0, 4, OneCell(5)},
            {Action::Undo, 0, 0, nullptr, {}, 0, 4, std::nullopt},
            {Action::Redo, 0, 0, nullptr, {{5, 2}}, 1, 3, OneCell(5)},
            {Action::Redo, 0, 0, nullptr, {{5, 3}}, 2, 2, OneCell(5)},
            {Action::Redo,
             0,
             0,
             nullptr,
             {{0, 1}, {3, INT_MIN}, {100, 7}, {263, 4}},
             3,
             1,
             WholeGrid},
            {Action::Redo, 0, 0, nullptr, {{0, 1}, {3, INT_MIN}, {263, 4}}, 4, 0, OneCell(100)},
            {Action::Redo, 0, 0, nullptr, {{0, 1}, {3, INT_MIN}, {263, 4}}, 4, 0, std::nullopt},
            {Action::New, 0, 0, nullptr, {}, 5, 0},
            {Action::New, 0, 0, nullptr, {}, 5, 0}, // already empty: no change
            {Action::Undo, 0, 0, nullptr, {{0, 1}, {3, INT_MIN}, {263, 4}}, 4, 1, WholeGrid},
            {Action::Redo, 0, 0, nullptr, {}, 5, 0, WholeGrid},
        });
}

TEST(LevelHistoryTest, ANewChangeAfterUndoDropsTheStepsThatCouldHaveBeenRedone) {
    LevelHistory history;
    RunSteps(history,
             {
                 {Action::Paint, 1, 1, nullptr, {{1, 1}}, 1, 0},
                 {Action::Load, 0, 0, &kLoadedB, {{0, 2}, {3, 2}, {200, -1}}, 2, 0},
                 {Action::Paint, 2, 4, nullptr, {{0, 2}, {2, 4}, {3, 2}, {200, -1}}, 3, 0},
                 {Action::Undo, 0, 0, nullptr, {{0, 2}, {3, 2}, {200, -1}}, 2, 1, OneCell(2)},
                 {Action::Undo, 0, 0, nullptr, {{1, 1}}, 1, 2, WholeGrid},
                 // A new change: the load and the paint after it are gone.
                 {Action::Paint, 1, 3, nullptr, {{1, 3}}, 2, 0},
                 {Action::Redo, 0, 0, nullptr, {{1, 3}}, 2, 0, std::nullopt},
                 {Action::Load, 0, 0, &kLoadedA, {{0, 1}, {3, INT_MIN}, {100, 7}, {263, 4}}, 3, 0},
                 {Action::Undo, 0, 0, nullptr, {{1, 3}}, 2, 1, WholeGrid},
                 {Action::Undo, 0, 0, nullptr, {{1, 1}}, 1, 2, OneCell(1)},
                 // A new whole-grid change after undos drops the grid kept for redo.
                 {Action::Load, 0, 0, &kLoadedB, {{0, 2}, {3, 2}, {200, -1}}, 2, 0},
                 {Action::Undo, 0, 0, nullptr, {{1, 1}}, 1, 1, WholeGrid},
                 {Action::Redo, 0, 0, nullptr, {{0, 2}, {3, 2}, {200, -1}}, 2, 0, WholeGrid},
             });
}

TEST(LevelHistoryTest, BeyondTheLimitsTheOldestStepsAreDropped) {
    LevelHistory history(HistoryLimits{3, 2});
    RunSteps(history,
             {
                 {Action::Paint, 0, 1, nullptr, {{0, 1}}, 1, 0},
                 {Action::Paint, 1, 1, nullptr, {{0, 1}, {1, 1}}, 2, 0},
                 {Action::Paint, 2, 1, nullptr, {{0, 1}, {1, 1}, {2, 1}}, 3, 0},
                 // A fourth cell change drops the first.
                 {Action::Paint, 3, 1, nullptr, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}, 3, 0},
                 {Action::Load, 0, 0, &kLoadedB, {{0, 2}, {3, 2}, {200, -1}}, 4, 0},
                 {Action::New, 0, 0, nullptr, {}, 5, 0},
                 // A third grid change drops the oldest steps up to and including the first grid
                 // change; the three newest cell changes go with it.
                 {Action::Load, 0, 0, &kLoadedA, {{0, 1}, {3, INT_MIN}, {100, 7}, {263, 4}}, 2, 0},
                 {Action::Undo, 0, 0, nullptr, {}, 1, 1, WholeGrid},
                 {Action::Undo, 0, 0, nullptr, {{0, 2}, {3, 2}, {200, -1}}, 0, 2, WholeGrid},
                 {Action::Undo, 0, 0, nullptr, {{0, 2}, {3, 2}, {200, -1}}, 0, 2, std::nullopt},
                 {Action::Redo, 0, 0, nullptr, {}, 1, 1, WholeGrid},
                 {Action::Redo,
                  0,
                  0,
                  nullptr,
                  {{0, 1}, {3, INT_MIN}, {100, 7}, {263, 4}},
                  2,
                  0,
                  WholeGrid},
             });
}

TEST(LevelHistoryTest, KeepsTheNewestHundredThousandPressesAndThousandGridChanges) {
    LevelHistory history;
    LevelGrid grid;
    // 1,000 loads, then 100,001 presses that each change one of the cells.
    for (int load = 1; load <= 1'000; ++load) {
        const LevelGrid before = grid;
        grid.setCell(0, load);
        history.recordGrid(before, grid);
    }
    for (int press = 0; press <= 100'000; ++press) {
        const CellIndex cell = press % kCellCount;
        const TileType before = grid.cell(cell);
        grid.setCell(cell, before == 1 ? 2 : 1);
        history.recordCell(cell, before, grid.cell(cell));
    }
    // The first press had to go, and every load before it.
    EXPECT_EQ(history.undoCount(), 100'000u);
    const LevelGrid newest = grid;
    while (history.undo(grid)) {
    }
    // Back to the level just before the second press: the first press is no longer undone.
    LevelGrid afterFirstPress;
    afterFirstPress.setCell(0, 1); // the first press turned cell 0 from 1,000 into 1
    EXPECT_EQ(grid, afterFirstPress);
    while (history.redo(grid)) {
    }
    EXPECT_EQ(grid, newest);

    // A thousand-and-first grid change drops the oldest one, never a newer step.
    LevelHistory grids;
    LevelGrid level;
    for (int load = 1; load <= 1'001; ++load) {
        const LevelGrid before = level;
        level.setCell(5, load);
        grids.recordGrid(before, level);
    }
    EXPECT_EQ(grids.undoCount(), 1'000u);
    while (grids.undo(level)) {
    }
    EXPECT_EQ(level.cell(5), 1);
}

// A tool step: the grid is changed by `tool`, then its changed cells are recorded as one step.
struct ToolStep {
    const char* what;
    std::function<void(LevelGrid&, LevelHistory&)> action;
    std::vector<CellValue> expected;
    std::size_t undoCount = 0;
    std::size_t redoCount = 0;
    std::optional<TouchedCells> touched = std::nullopt; // for undo and redo
};

std::function<void(LevelGrid&, LevelHistory&)> Tool(std::function<void(LevelGrid&)> tool) {
    return [tool](LevelGrid& grid, LevelHistory& history) {
        const LevelGrid before = grid;
        tool(grid);
        history.recordCells(ChangedCells(before, grid));
    };
}

void RunToolSteps(LevelHistory& history, const std::vector<ToolStep>& steps) {
    LevelGrid grid;
    for (const ToolStep& step : steps) {
        SCOPED_TRACE(step.what);
        std::optional<TouchedCells> touched;
        // A step without an action is an undo or a redo, as its description begins.
        if (step.action)
            step.action(grid, history);
        else if (std::string_view(step.what).starts_with("redo"))
            touched = history.redo(grid);
        else
            touched = history.undo(grid);
        EXPECT_EQ(grid, GridOf(step.expected));
        EXPECT_EQ(history.undoCount(), step.undoCount);
        EXPECT_EQ(history.redoCount(), step.redoCount);
        if (!step.action) {
            EXPECT_EQ(touched, step.touched);
        }
    }
}

TouchedCells Cells(std::vector<CellIndex> cells) {
    return cells;
}

TEST(LevelHistoryTest, AToolIsOneStepWhateverItTouchedAndNoneWhenItChangedNothing) {
    LevelHistory history;
    const std::vector<CellValue> filled{{0, 2}, {1, 2}, {24, 2}, {25, 2}};
    const std::vector<CellValue> shifted{{1, 2}, {2, 2}, {25, 2}, {26, 2}};
    RunToolSteps(
        history,
        {
            {"fill 2 x 2", Tool([](LevelGrid& g) {
                 FillCells(g, {0, 0, 2, 2}, 2);
             }),
             filled, 1, 0},
            {"shift right in 3 x 2", Tool([](LevelGrid& g) {
                 ShiftCells(g, {0, 0, 3, 2}, ShiftDirection::Right);
             }),
             shifted, 2, 0},
            {"undo the shift: the cells it changed", {}, filled, 1, 1, Cells({0, 2, 24, 26})},
            {"a fill with the value held: no step, the redo stays", Tool([](LevelGrid& g) {
                 FillCells(g, {0, 0, 2, 2}, 2);
             }),
             filled, 1, 1},
            {"redo the shift", {}, shifted, 2, 0, Cells({0, 2, 24, 26})},
            {"a tool changing one cell is kept as a press",
             Tool([](LevelGrid& g) {
                 FillCells(g, {23, 10, 1, 1}, 9);
             }),
             {{1, 2}, {2, 2}, {25, 2}, {26, 2}, {263, 9}},
             3,
             0},
            {"undo it", {}, shifted, 2, 1, OneCell(263)},
            {"undo the shift", {}, filled, 1, 2, Cells({0, 2, 24, 26})},
            {"undo the fill", {}, {}, 0, 3, Cells({0, 1, 24, 25})},
            {"redo the fill", {}, filled, 1, 2, Cells({0, 1, 24, 25})},
            {"a press after it drops the redo steps",
             [](LevelGrid& g, LevelHistory& h) {
                 g.setCell(100, 1);
                 h.recordCell(100, 0, 1);
             },
             {{0, 2}, {1, 2}, {24, 2}, {25, 2}, {100, 1}},
             2,
             0},
            {"undo the press", {}, filled, 1, 1, OneCell(100)},
            {"undo the fill again", {}, {}, 0, 2, Cells({0, 1, 24, 25})},
        });
}

TEST(LevelHistoryTest, AToolStepCountsEveryCellItChangedAgainstTheLimit) {
    // Room for six changed cells: a press and a fill of four fit; a fill of two more drops the
    // oldest step, the press, and keeps the fill of four whole.
    LevelHistory history(HistoryLimits{6, 10});
    RunToolSteps(
        history,
        {
            {"press",
             [](LevelGrid& g, LevelHistory& h) {
                 g.setCell(100, 1);
                 h.recordCell(100, 0, 1);
             },
             {{100, 1}},
             1,
             0},
            {"fill four",
             Tool([](LevelGrid& g) {
                 FillCells(g, {0, 0, 4, 1}, 3);
             }),
             {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {100, 1}},
             2,
             0},
            {"fill two",
             Tool([](LevelGrid& g) {
                 FillCells(g, {0, 1, 2, 1}, 4);
             }),
             {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {24, 4}, {25, 4}, {100, 1}},
             2,
             0},
            {"undo the two", {}, {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {100, 1}}, 1, 1, Cells({24, 25})},
            {"undo the four", {}, {{100, 1}}, 0, 2, Cells({0, 1, 2, 3})},
            {"undo: the press is gone", {}, {{100, 1}}, 0, 2, std::nullopt},
        });
}

} // namespace
} // namespace level
