// What the file watch does alike on every system, over the folder watches of its system's file:
// the folders on the file's path, watched again whenever one of them comes or goes, and the thread
// that waits for their changes and reports the file's.
#include "level/FileWatch.h"

#include "level/FileWatchSystem.h"
#include "level/IoError.h"

#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace level {

namespace {

// The folders above this many levels of a path are not watched (a Windows thread waits on at
// most 64 handles).
constexpr std::size_t kMostFolders = 32;

// The folders on the file's path, outermost first, its own folder last.
std::vector<std::filesystem::path> FoldersOnPath(const std::filesystem::path& file) {
    std::error_code noFolder;
    std::filesystem::path folder =
        std::filesystem::absolute(file, noFolder).lexically_normal().parent_path();
    if (noFolder)
        folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    std::vector<std::filesystem::path> folders;
    for (;;) {
        folders.insert(folders.begin(), folder);
        std::filesystem::path outer = folder.parent_path();
        if (outer == folder || outer.empty() || folders.size() == kMostFolders)
            return folders;
        folder = std::move(outer);
    }
}

} // namespace

struct FileWatch::Watching {
    std::vector<std::filesystem::path> folders;
    std::filesystem::path name;
    std::unique_ptr<FolderWatches> watches;
    std::vector<std::size_t> watched; // for each watch, the folder it watches
    std::function<void()> changed;
    std::atomic<bool> written{false};
    std::atomic<bool> gone{false};
    std::thread waiter;

    // Watches the folders on the path as they are now, outermost first, up to the first that is
    // not there: each one's watch is made before the next is looked at, so that a folder coming
    // back meanwhile is seen by the one above. An outer folder that cannot be watched is passed
    // over (its renames go unseen); the file's own folder throws, or with `untilNextChange` counts
    // as not there until the path changes again. Says whether that one is watched, the file's
    // name being there or not.
    bool watchPath(bool untilNextChange) {
        watches->clear();
        watched.clear();
        for (std::size_t index = 0; index < folders.size(); ++index) {
            const bool last = index + 1 == folders.size();
            const std::filesystem::path& entry = last ? name : folders[index + 1].filename();
            try {
                if (!watches->watch(folders[index], entry))
                    return false;
            } catch (const IoError&) {
                if (!last)
                    continue;
                if (untilNextChange)
                    return false;
                throw;
            }
            watched.push_back(index);
        }
        return true;
    }

    void wait() {
        for (;;) {
            const std::optional<std::vector<FolderNews>> batch = watches->next();
            if (!batch)
                return;
            bool fileWritten = false;
            bool pathChanged = false;
            for (const FolderNews& news : *batch) {
                if (news.change == FolderChange::NewsLost || news.folder >= watched.size() ||
                    news.change == FolderChange::FolderGone)
                    pathChanged = true;
                else if (watched[news.folder] + 1 < folders.size())
                    // A folder on the path came or went; one written in is no change of the path.
                    pathChanged = pathChanged || news.change != FolderChange::EntryWritten;
                else if (news.change != FolderChange::EntryRemoved)
                    fileWritten = true;
            }
            if (pathChanged) {
                try {
                    // Back in its folder, the file may not be what it was.
                    if (watchPath(true))
                        fileWritten = true;
                } catch (const IoError&) {
                    break;
                }
            }
            if (fileWritten) {
                written = true;
                if (changed)
                    changed();
            }
        }
        gone = true;
        if (changed)
            changed();
    }
};

FileWatch::FileWatch(const std::filesystem::path& file, std::function<void()> changed)
    : m_file(file), m_watching(std::make_unique<Watching>()) {
    m_watching->watches = MakeFolderWatches();
    if (!m_watching->watches)
        return;
    m_watching->folders = FoldersOnPath(file);
    m_watching->name = file.filename();
    m_watching->watchPath(false);
    m_watching->changed = std::move(changed);
    m_watching->waiter = std::thread([watching = m_watching.get()] { watching->wait(); });
}

FileWatch::~FileWatch() {
    if (!m_watching->waiter.joinable())
        return;
    m_watching->watches->stop();
    m_watching->waiter.join();
}

bool FileWatch::takeChange() {
    return m_watching->written.exchange(false);
}

bool FileWatch::isGone() const {
    return m_watching->gone;
}

} // namespace level
