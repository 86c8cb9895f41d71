// LevelHistory owns the changes made to the level during one run, so that they can be taken back
// and applied again. A change is either one cell painted (kept as the cell and its two values) or
// the whole grid replaced by a New or a Load (kept as one copy of a grid). Cells are CellIndex
// values of LevelGrid; nothing here knows about the screen or files.
#pragma once

#include "level/LevelGrid.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace level {

// How much the history keeps: when a new change would exceed either count, the oldest changes are
// dropped until both hold again.
struct HistoryLimits {
    std::size_t cellChanges = 100'000;
    std::size_t gridChanges = 1'000;
};

// What an undo or a redo touched: one cell, or every cell.
struct TouchedCells {
    enum class Extent { OneCell, WholeGrid };
    Extent extent = Extent::WholeGrid;
    CellIndex cell = 0; // for OneCell
    friend bool operator==(const TouchedCells&, const TouchedCells&) = default;
};

class LevelHistory {
public:
    LevelHistory() = default;
    explicit LevelHistory(HistoryLimits limits) : m_limits(limits) {}

    // A cell went from `before` to `after`. Equal values are no change and record nothing.
    void recordCell(CellIndex cell, TileType before, TileType after);
    // The whole grid went from `before` to `after`. Equal grids are no change and record nothing.
    void recordGrid(const LevelGrid& before, const LevelGrid& after);

    // Both expect `grid` to be the level as the last applied change left it. They change it back
    // (undo) or again (redo) and say which cells they touched; nothing when there is no step.
    std::optional<TouchedCells> undo(LevelGrid& grid);
    std::optional<TouchedCells> redo(LevelGrid& grid);

    std::size_t undoCount() const { return m_applied; }
    std::size_t redoCount() const { return m_steps.size() - m_applied; }

private:
    // One change. A whole-grid change keeps its grid in m_grids, in the same order as the steps.
    struct Step {
        TileType before = 0;
        TileType after = 0;
        std::int16_t cell = 0; // kWholeGrid for a whole-grid change
    };
    static constexpr std::int16_t kWholeGrid = -1;

    void dropRedoSteps();
    void dropOldestBeyondLimits();

    HistoryLimits m_limits;
    std::deque<Step> m_steps;
    // For each whole-grid change: the grid before it while it is applied, the grid after it while
    // it is undone. Undo and redo swap it with the level.
    std::deque<LevelGrid> m_grids;
    std::size_t m_applied = 0;      // steps applied, counted from the oldest
    std::size_t m_appliedGrids = 0; // whole-grid steps among them
    std::size_t m_cellSteps = 0;    // one-cell steps in m_steps
};

} // namespace level
