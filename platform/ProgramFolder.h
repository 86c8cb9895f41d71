// The folder that holds the running executable, and the folder where the editor keeps its
// levels: the program's own folder for a build or an unpacked copy, a per-user data folder for
// an installed copy, which the install step marks with a file beside its shared data.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// The executable's path up to and including its last folder separator.
std::filesystem::path ProgramFolder();

// Written only by the install step; looked for relative to the program's folder.
std::filesystem::path InstalledMarkerOf(const std::filesystem::path& programFolder);

enum class Installation { Unpacked, Installed };

// Where levels live, ending in a folder separator. Unpacked: the program folder. Installed:
// $XDG_DATA_HOME/pelkar-editor/levels, where XDG_DATA_HOME counts only when set to an absolute
// path; otherwise $HOME/.local/share/pelkar-editor/levels. Nullopt when installed and neither
// gives an absolute folder. Unset variables are passed as nullopt.
std::optional<std::filesystem::path> LevelFolderLocation(Installation installation,
                                                         const std::filesystem::path& programFolder,
                                                         std::optional<std::string_view> dataHome,
                                                         std::optional<std::string_view> home);

// The level folder of this run, created when missing (a failure to create it shows up when the
// file list is first read). Decided by the marker alone, never by what may be written where.
std::filesystem::path LevelFolder();

} // namespace platform
