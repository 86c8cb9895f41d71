// What the file watch does alike on every system, over the folder watch of its system's file:
// the thread that waits for the folder's changes and reports the file's.
#include "level/FileWatch.h"

#include "level/FileWatchSystem.h"

#include <atomic>
#include <thread>

namespace level {

struct FileWatch::Watching {
    std::unique_ptr<FolderWatch> folder;
    std::function<void()> changed;
    std::atomic<bool> written{false};
    std::atomic<bool> gone{false};
    std::thread waiter;

    void wait() {
        for (;;) {
            const std::optional<FileNews> news = folder->next();
            if (!news)
                return;
            if (news->written)
                written = true;
            if (news->gone)
                break;
            if (news->written && changed)
                changed();
        }
        gone = true;
        if (changed)
            changed();
    }
};

FileWatch::FileWatch(const std::filesystem::path& file, std::function<void()> changed)
    : m_file(file), m_watching(std::make_unique<Watching>()) {
    std::filesystem::path folder = file.parent_path();
    if (folder.empty())
        folder = ".";
    m_watching->folder = WatchFolder(folder, file.filename());
    if (!m_watching->folder)
        return;
    m_watching->changed = std::move(changed);
    m_watching->waiter = std::thread([watching = m_watching.get()] { watching->wait(); });
}

FileWatch::~FileWatch() {
    if (!m_watching->waiter.joinable())
        return;
    m_watching->folder->stop();
    m_watching->waiter.join();
}

bool FileWatch::takeChange() {
    return m_watching->written.exchange(false);
}

bool FileWatch::isGone() const {
    return m_watching->gone;
}

} // namespace level
