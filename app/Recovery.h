// Recovery is the editor's part in keeping unsaved work: while the level in the editor differs
// from what it held after the last New, Load or Save, a copy of it (with the file it belongs to
// and the name field) is kept in the state folder; when it no longer differs, or the user ends
// the program (Exit, closing the window), the copy goes. At start, a copy that an editor no
// longer running left is offered back; a save over a version another program wrote keeps that
// version as a copy. Nothing here touches the level folder or the screen.
#pragma once

#include "app/RecoveryWriter.h"
#include "level/LevelGrid.h"
#include "level/RecoveryCopy.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace app {

class Recovery {
public:
    // Takes this editor's place in the folder (its lock, the name of its copy). A folder that
    // cannot be made or written is no failure: problem() tells it, and nothing is kept. `wake`
    // is called from another thread when a problem arises later.
    Recovery(std::filesystem::path folder, std::function<void()> wake);
    // A run that does not end by end() keeps its copy (and its lock file, now free).
    ~Recovery();
    Recovery(const Recovery&) = delete;
    Recovery& operator=(const Recovery&) = delete;

    const std::filesystem::path& folder() const { return m_folder; }
    const std::filesystem::path& copyPath() const { return m_copyPath; }

    // The newest unsaved copy an editor no longer running left, that differs from its file as it
    // is on disk now. Copies equal to their file are removed; damaged ones are told on standard
    // error and left. The copy found is this editor's to take (take()).
    std::optional<level::StoredRecoveryCopy> findLeftCopy();
    // The level is opened from that copy: its files go once this editor's own copy is on disk.
    void take(const level::StoredRecoveryCopy& left);

    // The level has no change since now (a New, a Load, a Save, a reload of the file): these are
    // its cells, and the copy is removed.
    void settle(const level::LevelGrid& cells);
    // The level as it is now; a copy is kept while it differs from the settled one.
    void observe(const level::LevelGrid& cells, const std::string& nameField,
                 const std::optional<std::filesystem::path>& levelFile);
    bool holdsChanges() const { return m_keeping; }

    // Before a save of `saved` over levelFile: when the file on disk is neither what the editor
    // loaded or saved (fileCells) nor what it writes now, keeps its bytes as a copy of a version
    // replaced by a save, and returns what to tell the user once the save is done.
    std::optional<std::string> keepVersionBeforeSave(const std::filesystem::path& levelFile,
                                                     const level::LevelGrid& fileCells,
                                                     const level::LevelGrid& saved);

    // A problem to tell the user, once per run: the folder cannot be written.
    std::optional<std::string> takeProblem();

    // Waits until what was handed in is on disk.
    void flush();
    // The user ended the program: the copy and the lock go.
    void end();

private:
    void failed(const std::string& reason);

    std::filesystem::path m_folder;
    std::filesystem::path m_copyPath;
    std::function<void()> m_wake;
    std::unique_ptr<level::EditorLock> m_lock;
    std::unique_ptr<RecoveryWriter> m_writer;
    level::LevelGrid m_settled;
    bool m_keeping = false;
    // What was last handed to the writer.
    level::LevelGrid m_keptCells;
    std::string m_keptName;
    std::optional<std::filesystem::path> m_keptFile;

    std::mutex m_problemMutex;
    std::optional<std::string> m_problem;
    bool m_problemTold = false;
};

// What the box at start says about a copy taken.
std::string RecoveredMessage(const level::RecoveryCopy& copy, int changedCells);

} // namespace app
