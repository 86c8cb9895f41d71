// Watches one file for writes by any program, without polling: a thread of the watch's blocks in
// the system's change notification on the file's folder (inotify on Linux, the directory change
// notification on Windows) and calls `changed` from that thread each time the file has been
// written (closed after writing, or another file renamed into its place). Once the file is
// removed or renamed away, or its folder is, the watch ends: it says so once and reports nothing
// more. Each system has its file (FileWatch.cpp for Linux, FileWatchWindows.cpp for Windows,
// FileWatchWeb.cpp for the browser, whose storage no other program writes).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

namespace level {

class FileWatch {
public:
    // Throws IoError when the file's folder cannot be watched.
    FileWatch(const std::filesystem::path& file, std::function<void()> changed);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    const std::filesystem::path& file() const { return m_file; }
    // Whether the file has been written since the last call (or since the watch began).
    bool takeChange();
    // Whether the file is gone, so that nothing more will be reported.
    bool isGone() const;

    struct Watching; // the system's handles and the waiting thread

private:
    std::filesystem::path m_file;
    std::unique_ptr<Watching> m_watching;
};

} // namespace level
