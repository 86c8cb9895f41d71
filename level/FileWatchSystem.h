// What each system's file gives the file watch (FileWatch.cpp for Linux, FileWatchWindows.cpp for
// Windows, FileWatchWeb.cpp for the browser): watches on folders, each for one name in it, all
// waited on together, and their system calls. What the watch does alike on every system, over
// these, is in FileWatchThread.cpp.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace level {

// What a folder's change notifications say.
enum class FolderChange {
    EntryAdded,   // a file or folder created under the watched name, or renamed into place
    EntryWritten, // the file under the watched name written
    EntryRemoved, // the watched name removed or renamed away
    FolderGone,   // the folder itself removed or renamed, or its watch failed
    NewsLost,     // notifications were lost: anything may have changed
};

struct FolderNews {
    std::size_t folder; // the watch it is about, counted from 0 in the order watch() made them
    FolderChange change;
};

class FolderWatches {
public:
    virtual ~FolderWatches() = default;
    // Watches `folder` for changes of its entry `name`: true, or false when there is no folder
    // there now. Throws IoError when the folder exists and cannot be watched.
    virtual bool watch(const std::filesystem::path& folder, const std::filesystem::path& name) = 0;
    // Ends every watch; the next one made is counted from 0 again.
    virtual void clear() = 0;
    // Waits for the next change notifications of the watches; nullopt once stop() has been called.
    virtual std::optional<std::vector<FolderNews>> next() = 0;
    // Makes next() return, from another thread.
    virtual void stop() = 0;
};

// Null where no other program can write files, so that nothing is watched.
std::unique_ptr<FolderWatches> MakeFolderWatches();

} // namespace level
