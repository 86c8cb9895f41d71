// The Linux file watch: inotify on the folders, and an eventfd that wakes the thread to end.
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

constexpr std::uint32_t kEntryAdded = IN_MOVED_TO | IN_CREATE;
constexpr std::uint32_t kEntryWritten = IN_CLOSE_WRITE;
constexpr std::uint32_t kEntryRemoved = IN_DELETE | IN_MOVED_FROM;
// The kernel reports IN_IGNORED and IN_UNMOUNT without being asked for them, so a watch that ends
// because its folder was deleted or unmounted also reads as the folder being gone.
constexpr std::uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

class InotifyWatches final : public FolderWatches {
public:
    // The eventfd starts at zero, so next() waits until stop() adds to it; clear() then opens the
    // inotify instance.
    InotifyWatches() : m_stopSignal(::eventfd(0, EFD_CLOEXEC)) {
        if (!m_stopSignal.isOpen())
            ThrowIoErrorFromErrno(errno);
        clear();
    }

    bool watch(const std::filesystem::path& folder, const std::filesystem::path& name) override {
        // IN_ONLYDIR makes a path that is not a folder fail with ENOTDIR, so it returns false like
        // a missing folder instead of throwing.
        const int descriptor = ::inotify_add_watch(m_notifications.get(), folder.c_str(),
                                                   kEntryAdded | kEntryWritten | kEntryRemoved |
                                                       IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
        if (descriptor < 0) {
            if (errno == ENOENT || errno == ENOTDIR)
                return false;
            ThrowIoErrorFromErrno(errno);
        }
        // A watch's position in m_watches is the folder number that next() reports for it.
        m_watches.push_back({descriptor, name.string()});
        return true;
    }

    void clear() override {
        // A new instance drops the old one's watches and whatever they still had to say.
        m_watches.clear();
        // IN_NONBLOCK keeps read() in next() from blocking, so poll() does all the waiting.
        m_notifications = FileDescriptor(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
        if (!m_notifications.isOpen())
            ThrowIoErrorFromErrno(errno);
    }

    std::optional<std::vector<FolderNews>> next() override {
        // This holds sixteen events even with the longest names; inotify hands out whole events
        // only, so a read always fits at least one.
        alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (;;) {
            pollfd sources[2] = {{m_notifications.get(), POLLIN, 0},
                                 {m_stopSignal.get(), POLLIN, 0}};
            if (::poll(sources, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                // Any other poll failure is reported as lost news, so the caller watches
                // everything again.
                return std::vector<FolderNews>{{0, FolderChange::NewsLost}};
            }
            // Stop is checked first, and the eventfd is never read back, so once stop() has
            // written, every later call returns nullopt too.
            if (sources[1].revents != 0)
                return std::nullopt;
            const ssize_t count = ::read(m_notifications.get(), buffer, sizeof buffer);
            if (count < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (count <= 0)
                return std::vector<FolderNews>{{0, FolderChange::NewsLost}};
            std::vector<FolderNews> batch;
            for (ssize_t offset = 0; offset < count;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                // Each record is the fixed header plus len bytes of nul-padded name, and the
                // offset moves on before the event is examined.
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                // An overflowed queue comes as one event with watch descriptor -1, reported as
                // lost news.
                if (event->mask & IN_Q_OVERFLOW) {
                    batch.push_back({0, FolderChange::NewsLost});
                    continue;
                }
                for (std::size_t index = 0; index < m_watches.size(); ++index) {
                    const Watch& watch = m_watches[index];
                    if (watch.descriptor != event->wd)
                        continue;
                    // A gone folder is reported whatever the name. Otherwise, events with no name
                    // or another name are skipped, and removal is checked before addition, then
                    // writing.
                    if (event->mask & kFolderGone)
                        batch.push_back({index, FolderChange::FolderGone});
                    else if (event->len == 0 || watch.name != event->name)
                        continue;
                    else if (event->mask & kEntryRemoved)
                        batch.push_back({index, FolderChange::EntryRemoved});
                    else if (event->mask & kEntryAdded)
                        batch.push_back({index, FolderChange::EntryAdded});
                    else if (event->mask & kEntryWritten)
                        batch.push_back({index, FolderChange::EntryWritten});
                }
            }
            // A read whose events all concern other names waits again, so no empty batch is
            // returned.
            if (!batch.empty())
                return batch;
        }
    }

    void stop() override {
        // Adding 1 to the eventfd counter makes it readable, which wakes poll() in next().
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_stopSignal.get(), &one, sizeof one);
    }

private:
    struct Watch {
        int descriptor;
        std::string name;
    };

    FileDescriptor m_stopSignal;
    FileDescriptor m_notifications;
    std::vector<Watch> m_watches;
};

} // namespace

std::unique_ptr<FolderWatches> MakeFolderWatches() {
    return std::make_unique<InotifyWatches>();
}

} // namespace level
