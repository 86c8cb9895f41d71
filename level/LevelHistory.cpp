#include "level/LevelHistory.h"

#include <utility>

namespace level {

void LevelHistory::recordCell(CellIndex cell, TileType before, TileType after) {
    if (before == after)
        return;
    dropRedoSteps();
    m_steps.push_back({before, after, static_cast<std::int16_t>(cell)});
    ++m_cellSteps;
    ++m_applied;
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
        return TouchedCells{TouchedCells::Extent::WholeGrid, 0};
    }
    grid.setCell(step.cell, step.before);
    return TouchedCells{TouchedCells::Extent::OneCell, step.cell};
}

std::optional<TouchedCells> LevelHistory::redo(LevelGrid& grid) {
    if (m_applied == m_steps.size())
        return std::nullopt;
    const Step& step = m_steps[m_applied++];
    if (step.cell == kWholeGrid) {
        std::swap(grid, m_grids[m_appliedGrids++]);
        return TouchedCells{TouchedCells::Extent::WholeGrid, 0};
    }
    grid.setCell(step.cell, step.after);
    return TouchedCells{TouchedCells::Extent::OneCell, step.cell};
}

void LevelHistory::dropRedoSteps() {
    while (m_steps.size() > m_applied) {
        if (m_steps.back().cell == kWholeGrid)
            m_grids.pop_back();
        else
            --m_cellSteps;
        m_steps.pop_back();
    }
}

void LevelHistory::dropOldestBeyondLimits() {
    // Called right after a change is recorded: every step is applied.
    while (m_cellSteps > m_limits.cellChanges || m_grids.size() > m_limits.gridChanges) {
        if (m_steps.front().cell == kWholeGrid) {
            m_grids.pop_front();
            --m_appliedGrids;
        } else {
            --m_cellSteps;
        }
        m_steps.pop_front();
        --m_applied;
    }
}

} // namespace level
