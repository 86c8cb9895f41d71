// The game's project file, pelkar.toml in the levels' folder: what the game calls each tile type,
// the rules every level of the game keeps, and the command that plays a level. Both programs read
// it here. It is TOML:
//     play = "mygame --level {level}"
//     [tiles]
//     0 = "floor"
//     3 = "start"
//     [[rules]]
//     count = "start"          # a type by its number or its name
//     min = 1
//     max = 1
//     [[rules]]
//     reach = { from = "start", to = 4, through = ["floor"] }
// Anything else in it (an unknown key, a value of the wrong kind, a type that is not one of the
// five, a name no [tiles] entry gives, a name holding a control character) makes the whole file
// unreadable, with the line it is on; the message quotes at most 40 bytes of a key or a name.
#pragma once

#include "level/FileSystem.h"
#include "level/LevelGrid.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace level {

inline constexpr char kProjectFileName[] = "pelkar.toml";
// A project file longer than this is refused before it is read.
inline constexpr std::size_t kProjectFileLimit = 1024 * 1024;

// Each level holds at least `min` and at most `max` cells of `type` (either bound may be absent,
// not both).
struct CountRule {
    TileType type = 0;
    std::optional<int> min;
    std::optional<int> max;
};

// Every cell of type `to` is next to (left, right, above or below) a cell of type `from`, or to a
// cell of a `through` type that a chain of such neighbours joins to one.
struct ReachRule {
    TileType from = 0;
    TileType to = 0;
    std::vector<TileType> through;
};

struct ProjectRule {
    int line = 0;     // where its [[rules]] entry starts in the file
    std::string text; // the rule as one line of TOML, types named by their names
    std::variant<CountRule, ReachRule> rule;
};

struct ProjectFile {
    std::filesystem::path path;
    std::string play;                              // the `play` command, "" when not set
    std::map<std::int32_t, std::string> tileNames; // [tiles]
    std::vector<ProjectRule> rules;                // [[rules]], in the file's order
};

// The name [tiles] gives the type, else the type's number.
std::string TileName(const ProjectFile& project, TileType type);

// A project file that cannot be read: what() is "FILE:LINE: reason" ("FILE: reason" when no line
// applies).
class ProjectFileError : public std::runtime_error {
public:
    ProjectFileError(std::filesystem::path path, int line, const std::string& reason);

    const std::filesystem::path& path() const noexcept { return m_path; }
    int line() const noexcept { return m_line; } // 0 when none applies
    const std::string& reason() const noexcept { return m_reason; }

private:
    std::filesystem::path m_path;
    int m_line;
    std::string m_reason;
};

// FOLDER/pelkar.toml, or nullopt when the folder has none. Throws ProjectFileError.
std::optional<ProjectFile> ReadProjectFile(const std::filesystem::path& folder,
                                           FileSystem& fileSystem = SystemFileSystem());

// The project file at that path, which must exist. Throws ProjectFileError.
ProjectFile ReadProjectFileAt(const std::filesystem::path& file,
                              FileSystem& fileSystem = SystemFileSystem());

// The project file of the given text, as if read from `path`. Throws ProjectFileError.
ProjectFile ParseProjectFile(std::string_view text, const std::filesystem::path& path);

} // namespace level
