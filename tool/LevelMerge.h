// The three-way merge of levels, cell by cell, and the conflict file that lists the cells it could
// not decide: a text file beside the level (LEVEL.conflicts), one line per cell,
//     row R, column C, cell I: base X, ours Y, theirs Z
// with the values as numbers (the project file's names of them in a comment after the line),
// lines starting with '#' being comments. While it exists the level holds ours in those cells.
#pragma once

#include "level/LevelGrid.h"
#include "level/ProjectFile.h"

#include <string>
#include <string_view>
#include <vector>

namespace tool {

struct CellConflict {
    level::CellIndex cell = 0;
    level::TileType base = 0;
    level::TileType ours = 0;
    level::TileType theirs = 0;
    friend bool operator==(const CellConflict&, const CellConflict&) = default;
};

struct LevelMergeResult {
    level::LevelGrid merged;             // the cells in conflict hold ours
    std::vector<CellConflict> conflicts; // in cell order
};

// A cell changed on one side only takes that side; changed alike on both, that value; changed
// differently on both, it is a conflict. Every value is a value: none is special.
LevelMergeResult MergeLevels(const level::LevelGrid& base, const level::LevelGrid& ours,
                             const level::LevelGrid& theirs);

// LEVEL.conflicts, beside the level.
std::string ConflictFileName(const std::string& levelName);

// "row R, column C, cell I: base X, ours Y, theirs Z", the values by the names the project
// gives them (by number without a project).
std::string ConflictLine(const CellConflict& conflict, const level::ProjectFile* project);

// The conflict file's text for the level.
std::string ConflictFileText(const std::string& levelName,
                             const std::vector<CellConflict>& conflicts,
                             const level::ProjectFile* project);

// The conflicts a conflict file lists; Failure (kTrouble) "NAME:LINE: reason" for a line that is
// not one.
std::vector<CellConflict> ParseConflictFile(std::string_view text, const std::string& name);

} // namespace tool
