// Watches one file for writes by any program, without polling: a thread of the watch's blocks in
// the system's change notification (inotify on Linux, the directory change notification on
// Windows) and calls `changed` from that thread each time the file may have been written (created,
// closed after writing, or another file renamed into its place). The watch follows the file's
// name, not the file: every folder on its path is watched for the next name on it, so that a file
// removed and written again (as git's checkout, stash, rebase and reset do), a file renamed over
// it, its folder or any folder above renamed away and back, are all seen. Whenever a folder on the
// path comes or goes, the folders are watched again from the outermost, as they now are, and the
// file is reported as written once its folder is back. Only when the system's watches fail
// does the watch end: it says so once and reports nothing more. Each system has its file
// (FileWatch.cpp for Linux, FileWatchWindows.cpp for Windows, FileWatchWeb.cpp for the browser,
// whose storage no other program writes).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

namespace level {

class FileWatch {
public:
    // Throws IoError when the file's folder exists and cannot be watched.
    FileWatch(const std::filesystem::path& file, std::function<void()> changed);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    const std::filesystem::path& file() const { return m_file; }
    // Whether the file has been written since the last call (or since the watch began).
    bool takeChange();
    // Whether the watch has ended, so that nothing more will be reported.
    bool isGone() const;

    struct Watching; // the system's handles and the waiting thread

private:
    std::filesystem::path m_file;
    std::unique_ptr<Watching> m_watching;
};

} // namespace level
