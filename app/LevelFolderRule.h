// Where the editor keeps its levels: the program's own folder for a build or an unpacked copy,
// a folder of the user's for an installed copy. Each system has its rule in a file of its own
// (LevelFolderRule.cpp for POSIX, LevelFolderRuleWindows.cpp for Windows, LevelFolderRuleWeb.cpp
// for the browser, where only LevelFolder exists).
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace app {

// The level folder of this run for the program in programFolder, ending in a folder separator;
// created when missing (a failure to create it shows up when the file list is first read).
std::filesystem::path LevelFolder(const std::filesystem::path& programFolder);

// An installed copy is marked by a file that only the install step writes: on POSIX beside its
// shared data, on Windows beside the program. This is where it lies for the program's folder.
std::filesystem::path InstalledMarkerOf(const std::filesystem::path& programFolder);

enum class Installation { Unpacked, Installed };

// The POSIX rule: where levels live, ending in a folder separator. Unpacked: the program folder.
// Installed: $XDG_DATA_HOME/pelkar-editor/levels, where XDG_DATA_HOME counts only when set to an
// absolute path; otherwise $HOME/.local/share/pelkar-editor/levels. Nullopt when installed and
// neither gives an absolute folder. Unset variables are passed as nullopt.
std::optional<std::filesystem::path> LevelFolderLocation(Installation installation,
                                                         const std::filesystem::path& programFolder,
                                                         std::optional<std::string_view> dataHome,
                                                         std::optional<std::string_view> home);

} // namespace app
