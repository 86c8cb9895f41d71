// LevelHistory owns the changes made to the level during one run, so that they can be taken back
// and applied again. Every change is one kind of step: a run of changed cells, each kept with the
// value it does not hold now. A press is a run of one cell, a painting tool a run of the cells it
// changed, and a New or a Load a run of the cells it changed in the level it replaced. Cells are
// CellIndex values of LevelGrid; nothing here knows about the screen or files.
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
// dropped until both hold again. `cellChanges` counts the cells of presses and tool steps: a press
// is one, a tool step counts every cell it changed (a fill of 30 cells counts 30), and is kept or
// dropped whole. `gridChanges` counts New and Load steps, whatever they changed.
struct HistoryLimits {
    std::size_t cellChanges = 100'000;
    std::size_t gridChanges = 1'000;
};

// What an undo or a redo touched, in CellIndex order: the cells of a press or a tool step, and
// every cell for a New or a Load, which replaced the whole level.
using TouchedCells = std::vector<CellIndex>;

class LevelHistory {
public:
    LevelHistory() = default;
    explicit LevelHistory(HistoryLimits limits) : m_limits(limits) {}

    // A cell went from `before` to `after`. Equal values are no change and record nothing.
    void recordCell(CellIndex cell, TileType before, TileType after);
    // One tool step: every cell of `changes` went from its `before` to its `after` value (each
    // cell at most once). None that changed a value records nothing.
    void recordCells(std::span<const CellChange> changes);
    // A New or a Load: the whole grid went from `before` to `after`. Equal grids are no change and
    // record nothing.
    void recordGrid(const LevelGrid& before, const LevelGrid& after);

    // Both expect `grid` to be the level as the last applied change left it. They change it back
    // (undo) or again (redo) and say which cells they touched; nothing when there is no step.
    std::optional<TouchedCells> undo(LevelGrid& grid);
    std::optional<TouchedCells> redo(LevelGrid& grid);

    std::size_t undoCount() const { return m_applied; }
    std::size_t redoCount() const { return m_steps.size() - m_applied; }

private:
    // One changed cell of a step: the value the cell does not hold now (its old value while the
    // step is applied, its new one while it is undone). Undo and redo swap it with the level's.
    struct KeptCell {
        std::int16_t cell = 0;
        TileType value = 0;
    };
    // One step: the next `cells` entries of m_cells, in CellIndex order.
    struct Step {
        std::uint16_t cells = 0;
        bool wholeGrid = false; // a New or a Load: counted against gridChanges
    };

    void record(std::span<const CellChange> changes, bool wholeGrid);
    TouchedCells swapCells(LevelGrid& grid, std::size_t first, const Step& step);
    // Forgets a step's cells in the counts.
    void forget(const Step& step);
    void dropRedoSteps();
    void dropOldestBeyondLimits();

    HistoryLimits m_limits;
    std::deque<Step> m_steps;
    std::deque<KeptCell> m_cells;   // the steps' cells, step after step
    std::size_t m_applied = 0;      // steps applied, counted from the oldest
    std::size_t m_appliedCells = 0; // entries of m_cells that belong to applied steps
    std::size_t m_cellsCounted = 0; // cells of the kept presses and tool steps
    std::size_t m_gridSteps = 0;    // kept New and Load steps
};

} // namespace level
