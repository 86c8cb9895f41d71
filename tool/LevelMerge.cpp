/*
 * Merges three levels cell by cell, and writes and reads the file of cells left in conflict.
 * MergeLevels starts from ours and settles each cell against base and theirs. ConflictFileText
 * renders the conflicts as '#' header lines plus one numbered line each, and ParseConflictFile
 * reads such lines back, refusing any line whose row, column and cell disagree.
 */
#include "tool/LevelMerge.h"

#include "tool/ToolFiles.h"

#include <charconv>

namespace tool {

LevelMergeResult MergeLevels(const level::LevelGrid& base, const level::LevelGrid& ours,
                             const level::LevelGrid& theirs) {
    // Starting from ours, every cell skipped below and every conflict keeps our value.
    LevelMergeResult result{ours, {}};
    for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell) {
        const level::TileType was = base.cell(cell), mine = ours.cell(cell),
                              other = theirs.cell(cell);
        // Alike on both sides (or unchanged), or changed by us alone: ours stands.
        if (mine == other || other == was)
            continue; // ours already
        // Theirs alone changed: base 0, ours 0, theirs 3 gives 3, while base 0, ours 2, theirs 3
        // is a conflict.
        if (mine == was)
            result.merged.setCell(cell, other);
        else
            result.conflicts.push_back({cell, was, mine, other});
    }
    return result;
}

std::string ConflictFileName(const std::string& levelName) {
    return levelName + ".conflicts";
}

std::string ConflictLine(const CellConflict& conflict, const level::ProjectFile* project) {
    const auto name = [&](level::TileType type) {
        return project ? level::TileName(*project, type) : std::to_string(type);
    };
    return CellPlace(conflict.cell) + ": base " + name(conflict.base) + ", ours " +
           name(conflict.ours) + ", theirs " + name(conflict.theirs);
}

std::string ConflictFileText(const std::string& levelName,
                             const std::vector<CellConflict>& conflicts,
                             const level::ProjectFile* project) {
    // Every header line starts with '#', which ParseConflictFile skips; one conflict reads "1
    // cell", two read "2 cells".
    std::string text = "# " + std::to_string(conflicts.size()) + " cell" +
                       (conflicts.size() == 1 ? "" : "s") + " of " + levelName +
                       " changed differently on both sides of a merge; the level holds ours "
                       "there.\n# Take a side for all or some of them:\n#   " +
                       kProgram + " resolve " + levelName +
                       " --take ours|theirs [--cell I]...\n"
                       "# The level is refused by '" +
                       kProgram + " check' while this file exists.\n";
    for (const CellConflict& conflict : conflicts) {
        // Values as numbers, which ParseConflictFile reads back; names, when the project has any,
        // follow as a '#' comment the parser allows.
        text += ConflictLine(conflict, nullptr);
        if (project && !project->tileNames.empty())
            text += "  # " + level::TileName(*project, conflict.base) + ", " +
                    level::TileName(*project, conflict.ours) + ", " +
                    level::TileName(*project, conflict.theirs);
        text += "\n";
    }
    return text;
}

namespace {

// Reads `expected` then a decimal integer from `rest`, moving past both.
bool ReadNumber(std::string_view& rest, std::string_view expected, int& number) {
    if (!rest.starts_with(expected))
        return false;
    rest.remove_prefix(expected.size());
    // On failure rest has already moved past `expected`; callers stop at the first false.
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
    if (error != std::errc())
        return false;
    rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
    return true;
}

} // namespace

std::vector<CellConflict> ParseConflictFile(std::string_view text, const std::string& name) {
    std::vector<CellConflict> conflicts;
    // Blank and comment lines are counted too, so a message gives the line's place in the file.
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without '\n' takes all that is left, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.empty() || line.starts_with('#'))
            continue;
        int row = 0, column = 0;
        CellConflict conflict;
        std::string_view rest = line;
        const bool read = ReadNumber(rest, "row ", row) && ReadNumber(rest, ", column ", column) &&
                          ReadNumber(rest, ", cell ", conflict.cell) &&
                          ReadNumber(rest, ": base ", conflict.base) &&
                          ReadNumber(rest, ", ours ", conflict.ours) &&
                          ReadNumber(rest, ", theirs ", conflict.theirs);
        // After the values only blanks and a '#' comment may follow: "theirs 3  # grass" passes,
        // "theirs 3x" fails.
        const std::size_t comment = rest.find_first_not_of(" \t");
        if (!read || (comment != std::string_view::npos && rest[comment] != '#'))
            throw Failure{kTrouble, name + ":" + std::to_string(lineNumber) +
                                        ": not a conflict line (row R, column C, cell I: base X, "
                                        "ours Y, theirs Z)"};
        // The range check comes first so RowOf and ColumnOf only see cells in the level; row and
        // column are written one above them.
        if (conflict.cell < 0 || conflict.cell >= level::kCellCount ||
            row != level::RowOf(conflict.cell) + 1 || column != level::ColumnOf(conflict.cell) + 1)
            throw Failure{kTrouble, name + ":" + std::to_string(lineNumber) +
                                        ": row, column and cell do not name the same cell"};
        conflicts.push_back(conflict);
    }
    return conflicts;
}

} // namespace tool
