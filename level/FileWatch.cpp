// The Linux file watch: inotify on the file's folder, and an eventfd that wakes the thread to end.
#include "level/FileWatchSystem.h"

#include "level/IoError.h"
#include "level/UniqueHandle.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <string>

namespace level {

namespace {

class InotifyWatch final : public FolderWatch {
public:
    InotifyWatch(const std::filesystem::path& folder, const std::filesystem::path& name)
        : m_notifications(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)), m_name(name.string()) {
        if (!m_notifications.isOpen())
            ThrowIoErrorFromErrno(errno);
        if (::inotify_add_watch(m_notifications.get(), folder.c_str(),
                                IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE |
                                    IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR) < 0)
            ThrowIoErrorFromErrno(errno);
        m_stopSignal = FileDescriptor(::eventfd(0, EFD_CLOEXEC));
        if (!m_stopSignal.isOpen())
            ThrowIoErrorFromErrno(errno);
    }

    std::optional<FileNews> next() override {
        alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (;;) {
            pollfd sources[2] = {{m_notifications.get(), POLLIN, 0},
                                 {m_stopSignal.get(), POLLIN, 0}};
            if (::poll(sources, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return FileNews{false, true};
            }
            if (sources[1].revents != 0)
                return std::nullopt;
            const ssize_t count = ::read(m_notifications.get(), buffer, sizeof buffer);
            if (count < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (count <= 0)
                return FileNews{false, true};
            FileNews news;
            for (ssize_t offset = 0; offset < count && !news.gone;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                    news.gone = true;
                } else if (event->mask & IN_Q_OVERFLOW) {
                    news.written = true; // events were lost: it may have been written
                } else if (event->len > 0 && m_name == event->name) {
                    if (event->mask & (IN_DELETE | IN_MOVED_FROM))
                        news.gone = true;
                    else if (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO))
                        news.written = true;
                }
            }
            return news;
        }
    }

    void stop() override {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_stopSignal.get(), &one, sizeof one);
    }

private:
    FileDescriptor m_notifications;
    FileDescriptor m_stopSignal;
    std::string m_name;
};

} // namespace

std::unique_ptr<FolderWatch> WatchFolder(const std::filesystem::path& folder,
                                         const std::filesystem::path& name) {
    return std::make_unique<InotifyWatch>(folder, name);
}

} // namespace level
