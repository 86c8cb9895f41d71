// The part of the level list that every system shares: which names are level file names, the
// order the list gives them in, and the list unpacked. Reading the folder, and which entries
// count as hidden or as regular files, is the system's own (LevelFolder.cpp on POSIX,
// LevelFolderWindows.cpp on Windows).
#pragma once

#include "level/LevelFolder.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace level {

// Whether name ends in ".pkr" in any letter case with at least one byte before it.
bool IsLevelFileName(std::string_view name);

// The names a folder read collects, given back packed in the list's order: by name ignoring
// ASCII letter case, names equal but for case in plain byte order.
class LevelNameList {
public:
    void add(std::string_view name);
    // Sorts the names collected so far (in place, for folders of very many levels).
    PackedNames sorted();

private:
    struct Span {
        std::uint32_t start;
        std::uint32_t length;
    };
    // Each name beside its case-folded form, which is what the order goes by.
    std::string m_names;
    std::string m_folded;
    std::vector<Span> m_spans;
};

} // namespace level
