// Whether a level keeps the rules of its game's project file, and what the game's types count in
// it. Problems name the types by the names the project file gives them.
#pragma once

#include "level/LevelGrid.h"
#include "level/ProjectFile.h"

#include <array>
#include <optional>
#include <string>

namespace level {

// How many cells hold each tile type, and how many hold another value.
struct TypeCounts {
    std::array<int, kTileTypeCount> types{};
    int other = 0;
};

TypeCounts CountTypes(const LevelGrid& grid);

// What is wrong with the level by the rule, or nullopt when the level keeps it, e.g.
// "2 cells of start, at most 1" or "exit at row 3, column 20 cannot be reached from start".
std::optional<std::string> RuleProblem(const ProjectFile& project, const ProjectRule& rule,
                                       const LevelGrid& grid);

} // namespace level
