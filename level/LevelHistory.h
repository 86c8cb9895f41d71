// LevelHistory owns the changes made to the level during one run, so that they can be taken back
// and applied again. A change is one cell painted (kept as the cell and its two values), a tool
// that changed several cells at once (kept as those cells and their two values each), or the
// whole grid replaced by a New or a Load (kept as one copy of a grid). Cells are CellIndex values
// of LevelGrid; nothing here knows about the screen or files.
#pragma once

#include "level/LevelGrid.h"
#include "level/LevelTools.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace level {

// How much the history keeps: when a new change would exceed either count, the oldest changes are
// dropped until both hold again. `cellChanges` counts changed cells: a press is one, a tool step
// counts every cell it changed (a fill of 30 cells counts 30), and is kept or dropped whole.
struct HistoryLimits {
    std::size_t cellChanges = 100'000;
    std::size_t gridChanges = 1'000;
};

// What an undo or a redo touched: one cell, some cells, or every cell.
struct TouchedCells {
    enum class Extent { OneCell, WholeGrid, SomeCells };
    Extent extent = Extent::WholeGrid;
    CellIndex cell = 0;           // for OneCell
    std::vector<CellIndex> cells; // for SomeCells, in CellIndex order
    friend bool operator==(const TouchedCells&, const TouchedCells&) = default;
};

class LevelHistory {
public:
    LevelHistory() = default;
    explicit LevelHistory(HistoryLimits limits) : m_limits(limits) {}

    // A cell went from `before` to `after`. Equal values are no change and record nothing.
    void recordCell(CellIndex cell, TileType before, TileType after);
    // One tool step: every cell of `changes` went from its `before` to its `after` value (each
    // cell at most once). One change is kept as a press is; none records nothing.
    void recordCells(std::span<const CellChange> changes);
    // The whole grid went from `before` to `after`. Equal grids are no change and record nothing.
    void recordGrid(const LevelGrid& before, const LevelGrid& after);

    // Both expect `grid` to be the level as the last applied change left it. They change it back
    // (undo) or again (redo) and say which cells they touched; nothing when there is no step.
    std::optional<TouchedCells> undo(LevelGrid& grid);
    std::optional<TouchedCells> redo(LevelGrid& grid);

    std::size_t undoCount() const { return m_applied; }
    std::size_t redoCount() const { return m_steps.size() - m_applied; }

private:
    // One change. A whole-grid change keeps its grid in m_grids, a change of several cells its
    // cells in m_cellGroups, both in the same order as the steps.
    struct Step {
        TileType before = 0;
        TileType after = 0;
        std::int16_t cell = 0; // kWholeGrid or kCellGroup for those changes
    };
    static constexpr std::int16_t kWholeGrid = -1;
    static constexpr std::int16_t kCellGroup = -2;

    void dropRedoSteps();
    void dropOldestBeyondLimits();

    HistoryLimits m_limits;
    std::deque<Step> m_steps;
    // For each whole-grid change: the grid before it while it is applied, the grid after it while
    // it is undone. Undo and redo swap it with the level.
    std::deque<LevelGrid> m_grids;
    std::deque<std::vector<CellChange>> m_cellGroups;
    std::size_t m_applied = 0;       // steps applied, counted from the oldest
    std::size_t m_appliedGrids = 0;  // whole-grid steps among them
    std::size_t m_appliedGroups = 0; // changes of several cells among them
    std::size_t m_cellsKept = 0;     // changed cells in m_steps, of one-cell steps and groups
};

} // namespace level
