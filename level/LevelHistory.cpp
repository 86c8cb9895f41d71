#include "level/LevelHistory.h"

#include <algorithm>
#include <utility>

namespace level {

namespace {

std::vector<CellIndex> CellsOf(const std::vector<CellChange>& changes) {
    std::vector<CellIndex> cells;
    cells.reserve(changes.size());
    for (const CellChange& change : changes)
        cells.push_back(change.cell);
    std::sort(cells.begin(), cells.end());
    return cells;
}

} // namespace

void LevelHistory::recordCell(CellIndex cell, TileType before, TileType after) {
    if (before == after)
        return;
    dropRedoSteps();
    m_steps.push_back({before, after, static_cast<std::int16_t>(cell)});
    ++m_cellsKept;
    ++m_applied;
    dropOldestBeyondLimits();
}

void LevelHistory::recordCells(std::span<const CellChange> changes) {
    std::vector<CellChange> changed;
    for (const CellChange& change : changes)
        if (change.before != change.after)
            changed.push_back(change);
    if (changed.size() <= 1) {
        if (!changed.empty())
            recordCell(changed.front().cell, changed.front().before, changed.front().after);
        return;
    }
    dropRedoSteps();
    m_steps.push_back({0, 0, kCellGroup});
    m_cellsKept += changed.size();
    m_cellGroups.push_back(std::move(changed));
    ++m_applied;
    ++m_appliedGroups;
    dropOldestBeyondLimits();
}

void LevelHistory::recordGrid(const LevelGrid& before, const LevelGrid& after) {
    if (before == after)
        return;
    dropRedoSteps();
    m_steps.push_back({0, 0, kWholeGrid});
    m_grids.push_back(before);
    ++m_applied;
    ++m_appliedGrids;
    dropOldestBeyondLimits();
}

std::optional<TouchedCells> LevelHistory::undo(LevelGrid& grid) {
    if (m_applied == 0)
        return std::nullopt;
    const Step& step = m_steps[--m_applied];
    if (step.cell == kWholeGrid) {
        std::swap(grid, m_grids[--m_appliedGrids]);
        return TouchedCells{TouchedCells::Extent::WholeGrid, 0, {}};
    }
    if (step.cell == kCellGroup) {
        const std::vector<CellChange>& changes = m_cellGroups[--m_appliedGroups];
        for (const CellChange& change : changes)
            grid.setCell(change.cell, change.before);
        return TouchedCells{TouchedCells::Extent::SomeCells, 0, CellsOf(changes)};
    }
    grid.setCell(step.cell, step.before);
    return TouchedCells{TouchedCells::Extent::OneCell, step.cell, {}};
}

std::optional<TouchedCells> LevelHistory::redo(LevelGrid& grid) {
    if (m_applied == m_steps.size())
        return std::nullopt;
    const Step& step = m_steps[m_applied++];
    if (step.cell == kWholeGrid) {
        std::swap(grid, m_grids[m_appliedGrids++]);
        return TouchedCells{TouchedCells::Extent::WholeGrid, 0, {}};
    }
    if (step.cell == kCellGroup) {
        const std::vector<CellChange>& changes = m_cellGroups[m_appliedGroups++];
        for (const CellChange& change : changes)
            grid.setCell(change.cell, change.after);
        return TouchedCells{TouchedCells::Extent::SomeCells, 0, CellsOf(changes)};
    }
    grid.setCell(step.cell, step.after);
    return TouchedCells{TouchedCells::Extent::OneCell, step.cell, {}};
}

void LevelHistory::dropRedoSteps() {
    while (m_steps.size() > m_applied) {
        if (m_steps.back().cell == kWholeGrid) {
            m_grids.pop_back();
        } else if (m_steps.back().cell == kCellGroup) {
            m_cellsKept -= m_cellGroups.back().size();
            m_cellGroups.pop_back();
        } else {
            --m_cellsKept;
        }
        m_steps.pop_back();
    }
}

void LevelHistory::dropOldestBeyondLimits() {
    // Called right after a change is recorded: every step is applied.
    while (m_cellsKept > m_limits.cellChanges || m_grids.size() > m_limits.gridChanges) {
        if (m_steps.front().cell == kWholeGrid) {
            m_grids.pop_front();
            --m_appliedGrids;
        } else if (m_steps.front().cell == kCellGroup) {
            m_cellsKept -= m_cellGroups.front().size();
            m_cellGroups.pop_front();
            --m_appliedGroups;
        } else {
            --m_cellsKept;
        }
        m_steps.pop_front();
        --m_applied;
    }
}

} // namespace level
