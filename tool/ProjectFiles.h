// The game's project file as the commands find it: named on the command line, or pelkar.toml in
// the folder of each level, read once for each folder.
#pragma once

#include "level/LevelGrid.h"
#include "level/ProjectFile.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace tool {

class ProjectFiles {
public:
    // The project file that the level file `levelName` ("-": standard input, the current
    // folder's) belongs to, or nullptr when its folder has none. A project file that cannot be
    // read is a Failure (kTrouble) with "FILE:LINE: reason".
    const level::ProjectFile* beside(const std::string& levelName);

private:
    std::map<std::filesystem::path, std::optional<level::ProjectFile>> m_byFolder;
};

// A line "SHOWN: rule N (TEXT): PROBLEM" for each rule of the project that the level breaks.
std::string BrokenRules(const std::string& shown, const level::ProjectFile& project,
                        const level::LevelGrid& grid);

// The project file at `name`; Failure (kTrouble) when it cannot be read.
level::ProjectFile ReadNamedProjectFile(const std::string& name);

} // namespace tool
