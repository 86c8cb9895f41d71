// What each system's file gives the file watch (FileWatch.cpp for Linux, FileWatchWindows.cpp for
// Windows, FileWatchWeb.cpp for the browser): the watch on one folder and its system calls. What
// the watch does alike on every system, over these, is in FileWatchThread.cpp.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

namespace level {

// What a batch of the folder's change notifications says of the watched file.
struct FileNews {
    bool written = false; // closed after writing, renamed into its place, or maybe (events lost)
    bool gone = false;    // removed or renamed away, the folder gone, or the watch failed
};

class FolderWatch {
public:
    virtual ~FolderWatch() = default;
    // Waits for the folder's next change notifications; nullopt once stop() has been called.
    virtual std::optional<FileNews> next() = 0;
    // Makes next() return, from another thread.
    virtual void stop() = 0;
};

// Watches `folder` for changes of its file `name`; throws IoError when it cannot be watched.
// Null where no other program can write the file, so that nothing is watched.
std::unique_ptr<FolderWatch> WatchFolder(const std::filesystem::path& folder,
                                         const std::filesystem::path& name);

} // namespace level
