// Where an installed Windows copy keeps its levels. The installer writes the marker file
// "installed" beside pelkar-editor.exe (in the program's folder: nothing else of the install
// lies outside it); a copy with the marker keeps its levels in the user's Documents folder, as
// the Known Folders API names it (so a Documents folder moved elsewhere counts), under
// "Pelkar Levels". Paths are the system's own, UTF-16 inside std::filesystem::path.
#pragma once

#include "platform/ProgramFolder.h"

#include <filesystem>
#include <optional>

namespace platform {

// The marker the installer writes: programFolder\installed.
std::filesystem::path WindowsInstalledMarkerOf(const std::filesystem::path& programFolder);

// The user's Documents folder (SHGetKnownFolderPath with FOLDERID_Documents), without a
// trailing separator; nullopt when the system names none.
std::optional<std::filesystem::path> DocumentsFolder();

// Where levels live, ending in a folder separator. Unpacked: the program folder. Installed:
// documents\Pelkar Levels\, or nullopt when there is no Documents folder or it is not absolute.
std::optional<std::filesystem::path>
WindowsLevelFolderLocation(Installation installation, const std::filesystem::path& programFolder,
                           const std::optional<std::filesystem::path>& documents);

// The level folder of the program in programFolder, decided by the marker alone and created
// when installed (a failure to create it shows up when the file list is first read). An
// installed copy without a Documents folder says so on standard error and uses programFolder.
std::filesystem::path WindowsLevelFolder(const std::filesystem::path& programFolder);

} // namespace platform
