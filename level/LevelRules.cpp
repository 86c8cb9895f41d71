/*
 * Checks a level against project rules of two kinds and counts its tile types. A count rule
 * compares how many cells hold one value with optional bounds. A reach rule flood-fills from every
 * `from` cell through cells whose value is in `through`, and reports each `to` cell that is
 * neither joined nor beside a joined cell. RuleProblem dispatches on the rule's variant.
 */
#include "level/LevelRules.h"

#include "level/TextExcerpt.h"

#include <algorithm>
#include <vector>

namespace level {

namespace {

// Cells(0, "start") gives "no cell of start", and Cells(2, "start") gives "2 cells of start".
std::string Cells(int count, const std::string& name) {
    return (count == 0 ? std::string("no") : std::to_string(count)) +
           (count <= 1 ? " cell of " : " cells of ") + name;
}

// Cell 67 gives "row 3, column 20".
std::string Place(CellIndex cell) {
    return "row " + std::to_string(cell / kColumns + 1) + ", column " +
           std::to_string(cell % kColumns + 1);
}

std::optional<std::string> CountProblem(const ProjectFile& project, const CountRule& rule,
                                        const LevelGrid& grid) {
    const auto cells = grid.cells();
    const int count = static_cast<int>(std::count(cells.begin(), cells.end(), rule.type));
    const std::string found = Cells(count, Excerpt(TileName(project, rule.type)));
    // min is tested first, so a rule with both bounds reports at most one problem, e.g. "no cell
    // of start, at least 1".
    if (rule.min && count < *rule.min)
        return found + ", at least " + std::to_string(*rule.min);
    if (rule.max && count > *rule.max)
        return found + ", at most " + std::to_string(*rule.max);
    return std::nullopt;
}

std::optional<std::string> ReachProblem(const ProjectFile& project, const ReachRule& rule,
                                        const LevelGrid& grid) {
    const auto cells = grid.cells();
    std::array<bool, kCellCount> passable{};
    // Precomputed so that the fill looks up each cell once, rather than searching `through` for
    // every neighbour.
    for (CellIndex cell = 0; cell < kCellCount; ++cell)
        passable[cell] =
            std::find(rule.through.begin(), rule.through.end(), cells[cell]) != rule.through.end();
    // Every cell a chain of passable neighbours joins to a `from` cell, those cells included.
    std::array<bool, kCellCount> joined{};
    std::vector<CellIndex> pending;
    for (CellIndex cell = 0; cell < kCellCount; ++cell)
        if (cells[cell] == rule.from) {
            joined[cell] = true;
            pending.push_back(cell);
        }
    const std::string fromName = Excerpt(TileName(project, rule.from));
    const std::string toName = Excerpt(TileName(project, rule.to));
    // With no `from` cell, the rule fails only when some `to` cell exists.
    if (pending.empty()) {
        if (std::find(cells.begin(), cells.end(), rule.to) == cells.end())
            return std::nullopt;
        return "no cell of " + fromName + " to reach " + toName + " from";
    }
    // A `to` cell is reached when it is joined or lies next to a joined cell.
    std::array<bool, kCellCount> reached = joined;
    while (!pending.empty()) {
        const CellIndex cell = pending.back();
        pending.pop_back();
        const int row = cell / kColumns, column = cell % kColumns;
        const CellIndex neighbours[] = {
            row > 0 ? cell - kColumns : -1, row < kRows - 1 ? cell + kColumns : -1,
            column > 0 ? cell - 1 : -1, column < kColumns - 1 ? cell + 1 : -1};
        for (const CellIndex next : neighbours) {
            if (next < 0)
                continue;
            // Every neighbour of a joined cell counts as reached, passable or not, so a `to` cell
            // beside the joined region is reached without being passable.
            reached[next] = true;
            // Marking a cell joined before pushing it keeps each cell on the stack at most once.
            if (passable[next] && !joined[next]) {
                joined[next] = true;
                pending.push_back(next);
            }
        }
    }
    std::vector<CellIndex> unreached;
    for (CellIndex cell = 0; cell < kCellCount; ++cell)
        if (cells[cell] == rule.to && !reached[cell])
            unreached.push_back(cell);
    if (unreached.empty())
        return std::nullopt;
    // Unreached cells are listed in CellIndex order, separated by "; ".
    std::string problem = toName + " at ";
    for (std::size_t index = 0; index < unreached.size(); ++index)
        problem += (index > 0 ? "; " : "") + Place(unreached[index]);
    return problem + " cannot be reached from " + fromName;
}

} // namespace

TypeCounts CountTypes(const LevelGrid& grid) {
    TypeCounts counts;
    for (const TileType type : grid.cells()) {
        // Values outside 0..4, which come only from level files, go to `other` instead of indexing
        // into `types`.
        if (IsTileType(type))
            ++counts.types[type];
        else
            ++counts.other;
    }
    return counts;
}

std::optional<std::string> RuleProblem(const ProjectFile& project, const ProjectRule& rule,
                                       const LevelGrid& grid) {
    if (const auto* count = std::get_if<CountRule>(&rule.rule))
        return CountProblem(project, *count, grid);
    return ReachProblem(project, std::get<ReachRule>(rule.rule), grid);
}

} // namespace level
