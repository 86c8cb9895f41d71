// Playing the level from the editor: the play command with the paths put in, one run of it on a
// copy of the level in a temporary folder of its own, and what the user is told about its end.
#pragma once

#include "level/LevelGrid.h"
#include "platform/ChildProcess.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// `command` with every {level} and {file} replaced by that path (an empty word for no file), and
// every {row} and {column} by the row and column of the `pointed` cell, counted from 1 as
// pelkar-level counts them (empty words when the pointer is off the grid); each quoted as one
// word of the system's shell, all other text as it is.
std::string ExpandPlayCommand(std::string_view command, const std::filesystem::path& level,
                              const std::optional<std::filesystem::path>& file,
                              std::optional<level::CellIndex> pointed = std::nullopt);

// Shown when F5 finds no play command.
extern const char kNoPlayCommandMessage[];

// What the user is told about a run's end: nothing for status 0 or a run the editor stopped.
std::optional<std::string> PlayEndMessage(const platform::ChildEnd& end);

// A folder made for one run under the system's temporary folder, removed with all it holds when
// the object goes. Its name holds the editor's process number and start time, so that a later
// editor can tell the folders an editor left when it was killed.
class TemporaryPlayFolder {
public:
    TemporaryPlayFolder();
    ~TemporaryPlayFolder();
    TemporaryPlayFolder(const TemporaryPlayFolder&) = delete;
    TemporaryPlayFolder& operator=(const TemporaryPlayFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The project file a level belongs to: pelkar.toml beside its file, or in the level folder for a
// level with no file yet; none when there is no such file.
std::optional<std::filesystem::path>
ProjectFileOfLevel(const std::optional<std::filesystem::path>& file,
                   const std::filesystem::path& levelFolder);

// Removes the run folders under the system's temporary folder whose editor no longer runs;
// folders of a running editor, and any other folder, are left as they are.
void RemoveFoldersOfEndedEditors();

// One run of the play command: the cells saved as `levelName` in a temporary folder, with a copy
// of `projectFile` beside it as pelkar.toml (so that the level tool finds the game's project
// there as beside the level itself), the command started on that file in `folder` with the
// `pointed` cell. The run lasts while anything the command started runs (a game it started in
// the background, or a launcher's game), and its folder with it; end() tells how the command's
// shell ended once all have. The object's end ends the command with whatever it started and left
// (platform::ChildProcess::stop) and removes the folder; it never waits for more than a few
// seconds. `ended` is called from another thread.
class PlayRun {
public:
    PlayRun(std::string_view command, const level::LevelGrid& grid,
            const std::filesystem::path& levelName,
            const std::optional<std::filesystem::path>& file, const std::filesystem::path& folder,
            std::function<void()> ended, std::optional<level::CellIndex> pointed = std::nullopt,
            const std::optional<std::filesystem::path>& projectFile = std::nullopt);

    const std::filesystem::path& levelFile() const { return m_levelFile; }
    std::optional<platform::ChildEnd> end() const { return m_process->end(); }

private:
    // In this order, so that the command has ended before its folder goes.
    TemporaryPlayFolder m_folder;
    std::filesystem::path m_levelFile;
    std::optional<platform::ChildProcess> m_process;
};

} // namespace app
