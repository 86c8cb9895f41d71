// The folder side of level files: which level files a folder holds, and making a folder the
// current one (against which bare level file names resolve). Names are file names within the
// folder, without any folder part.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace level {

// The names of the regular files in folder (symbolic links followed) whose name ends in ".pkr"
// in any letter case, leaving out hidden names (starting with "."); no folders, devices or
// pipes. Sorted by name ignoring ASCII letter case (letters compare as lower case, so "_" sorts
// before "a"), names equal but for case in plain byte order. Throws IoError (from the errno)
// when the folder cannot be read.
std::vector<std::string> ListLevelFiles(const std::filesystem::path& folder);

// The same names packed: their texts one after another in `text`, where each ends in `ends`.
// A few bytes per name beyond its text, for folders of very many levels.
struct PackedNames {
    std::string text;
    std::vector<std::uint32_t> ends;
};
PackedNames ListLevelFilesPacked(const std::filesystem::path& folder);

// Makes folder the current folder; IoError (from the errno) on failure.
void EnterFolder(const std::filesystem::path& folder);

} // namespace level
