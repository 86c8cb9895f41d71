// The Linux file watch: inotify on the file's folder, and an eventfd that wakes the thread to end.
#include "level/FileWatch.h"

#include "level/IoError.h"
#include "level/UniqueHandle.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>

namespace level {

struct FileWatch::Watching {
    FileDescriptor notifications;
    FileDescriptor stopSignal;
    std::string name;
    std::function<void()> changed;
    std::atomic<bool> written{false};
    std::atomic<bool> gone{false};
    std::thread waiter;

    void wait() {
        alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (;;) {
            pollfd sources[2] = {{notifications.get(), POLLIN, 0}, {stopSignal.get(), POLLIN, 0}};
            if (::poll(sources, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (sources[1].revents != 0)
                return;
            const ssize_t count = ::read(notifications.get(), buffer, sizeof buffer);
            if (count < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (count <= 0)
                break;
            bool wasWritten = false;
            bool isGone = false;
            for (ssize_t offset = 0; offset < count && !isGone;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                    isGone = true;
                } else if (event->mask & IN_Q_OVERFLOW) {
                    wasWritten = true; // events were lost: it may have been written
                } else if (event->len > 0 && name == event->name) {
                    if (event->mask & (IN_DELETE | IN_MOVED_FROM))
                        isGone = true;
                    else if (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO))
                        wasWritten = true;
                }
            }
            if (wasWritten)
                written = true;
            if (isGone)
                break;
            if (wasWritten && changed)
                changed();
        }
        gone = true;
        if (changed)
            changed();
    }
};

FileWatch::FileWatch(const std::filesystem::path& file, std::function<void()> changed)
    : m_file(file), m_watching(std::make_unique<Watching>()) {
    m_watching->notifications = FileDescriptor(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    if (!m_watching->notifications.isOpen())
        ThrowIoErrorFromErrno(errno);
    std::filesystem::path folder = file.parent_path();
    if (folder.empty())
        folder = ".";
    if (::inotify_add_watch(m_watching->notifications.get(), folder.c_str(),
                            IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE |
                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR) < 0)
        ThrowIoErrorFromErrno(errno);
    m_watching->stopSignal = FileDescriptor(::eventfd(0, EFD_CLOEXEC));
    if (!m_watching->stopSignal.isOpen())
        ThrowIoErrorFromErrno(errno);
    m_watching->name = file.filename().string();
    m_watching->changed = std::move(changed);
    m_watching->waiter = std::thread([watching = m_watching.get()] { watching->wait(); });
}

FileWatch::~FileWatch() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written =
        ::write(m_watching->stopSignal.get(), &one, sizeof one);
    m_watching->waiter.join();
}

bool FileWatch::takeChange() {
    return m_watching->written.exchange(false);
}

bool FileWatch::isGone() const {
    return m_watching->gone;
}

} // namespace level
