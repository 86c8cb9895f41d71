/*
 * Keeps changes as steps whose changed cells lie one after another in a shared deque, and undo and
 * redo swap each kept value with the grid's. m_applied splits the steps into applied and redoable
 * ones, and m_appliedCells marks where the applied steps' cells end. Recording drops the redoable
 * steps, appends the new step, then drops the oldest steps until both limits hold.
 */
#include "level/LevelHistory.h"

#include <algorithm>

namespace level {

// A single cell is recorded as a one-cell tool step and counts against cellChanges.
void LevelHistory::recordCell(CellIndex cell, TileType before, TileType after) {
    const CellChange change{cell, before, after};
    recordCells({&change, 1});
}

void LevelHistory::recordCells(std::span<const CellChange> changes) {
    record(changes, false);
}

// Only the differing cells are kept, but the step is flagged as whole-grid, so undo and redo
// report all 264 cells.
void LevelHistory::recordGrid(const LevelGrid& before, const LevelGrid& after) {
    record(ChangedCells(before, after), true);
}

void LevelHistory::record(std::span<const CellChange> changes, bool wholeGrid) {
    // Unchanged cells are dropped; a step with no changed cell leaves the history untouched, redo
    // steps included.
    std::vector<KeptCell> kept;
    for (const CellChange& change : changes)
        if (change.before != change.after)
            kept.push_back({static_cast<std::int16_t>(change.cell), change.before});
    if (kept.empty())
        return;
    std::sort(kept.begin(), kept.end(),
              [](const KeptCell& a, const KeptCell& b) { return a.cell < b.cell; });
    // A new change makes the undone steps unreachable, so they go before this step is appended.
    dropRedoSteps();
    const Step step{static_cast<std::uint16_t>(kept.size()), wholeGrid};
    m_steps.push_back(step);
    m_cells.insert(m_cells.end(), kept.begin(), kept.end());
    if (wholeGrid)
        ++m_gridSteps;
    else
        m_cellsCounted += kept.size();
    ++m_applied;
    m_appliedCells = m_cells.size();
    dropOldestBeyondLimits();
}

TouchedCells LevelHistory::swapCells(LevelGrid& grid, std::size_t first, const Step& step) {
    TouchedCells touched;
    touched.reserve(step.wholeGrid ? kCellCount : step.cells);
    // Swapping lets one step serve both directions: after an undo the kept value is the new one,
    // ready for redo.
    for (std::size_t at = first; at < first + step.cells; ++at) {
        KeptCell& kept = m_cells[at];
        const TileType value = grid.cell(kept.cell);
        grid.setCell(kept.cell, kept.value);
        kept.value = value;
        if (!step.wholeGrid)
            touched.push_back(kept.cell);
    }
    if (step.wholeGrid)
        for (CellIndex cell = 0; cell < kCellCount; ++cell)
            touched.push_back(cell);
    return touched;
}

std::optional<TouchedCells> LevelHistory::undo(LevelGrid& grid) {
    if (m_applied == 0)
        return std::nullopt;
    // The last applied step is at m_applied - 1, and its cells end where m_appliedCells points.
    const Step& step = m_steps[--m_applied];
    m_appliedCells -= step.cells;
    return swapCells(grid, m_appliedCells, step);
}

std::optional<TouchedCells> LevelHistory::redo(LevelGrid& grid) {
    if (m_applied == m_steps.size())
        return std::nullopt;
    const Step& step = m_steps[m_applied++];
    const std::size_t first = m_appliedCells;
    m_appliedCells += step.cells;
    return swapCells(grid, first, step);
}

void LevelHistory::forget(const Step& step) {
    if (step.wholeGrid)
        --m_gridSteps;
    else
        m_cellsCounted -= step.cells;
}

void LevelHistory::dropRedoSteps() {
    while (m_steps.size() > m_applied) {
        forget(m_steps.back());
        m_cells.erase(m_cells.end() - m_steps.back().cells, m_cells.end());
        m_steps.pop_back();
    }
}

void LevelHistory::dropOldestBeyondLimits() {
    // Called right after a change is recorded: every step is applied.
    while (m_cellsCounted > m_limits.cellChanges || m_gridSteps > m_limits.gridChanges) {
        const Step& oldest = m_steps.front();
        forget(oldest);
        m_cells.erase(m_cells.begin(), m_cells.begin() + oldest.cells);
        m_appliedCells -= oldest.cells;
        m_steps.pop_front();
        --m_applied;
    }
}

} // namespace level
