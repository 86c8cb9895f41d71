// The Windows file watch: ReadDirectoryChangesW on each folder, overlapped and always pending, so
// that the thread waits for a change in any of them or for the event that ends it.
#include "level/FileWatchSystem.h"

#include "level/IoError.h"
#include "level/UniqueHandle.h"
#include "level/WindowsSystem.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

namespace level {

namespace {

[[noreturn]] void ThrowLastError() {
    throw IoError(IoCodeFromWindowsError(::GetLastError()));
}

// The comparison is ordinal and ignores case, so Level.DAT and level.dat count as the same entry.
bool SameName(std::wstring_view one, std::wstring_view other) {
    return ::CompareStringOrdinal(one.data(), static_cast<int>(one.size()), other.data(),
                                  static_cast<int>(other.size()), TRUE) == CSTR_EQUAL;
}

// Besides file and folder names, last-write time and size are asked for, so a rewrite in place is
// seen too.
constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                           FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;

struct WatchedFolder {
    WindowsHandle folder;
    WindowsHandle changeSignal;
    OVERLAPPED overlapped{};
    bool reading = false;
    std::wstring name;
    // ReadDirectoryChangesW needs its buffer DWORD-aligned.
    alignas(DWORD) unsigned char buffer[16384];

    // Asks for the next changes; they are kept from now until the answer is read.
    bool read() {
        // Each request needs a zeroed OVERLAPPED, and the manual-reset event is reset first so an
        // earlier answer cannot wake next() again.
        overlapped = OVERLAPPED{};
        overlapped.hEvent = changeSignal.get();
        ::ResetEvent(changeSignal.get());
        // FALSE limits the request to the folder's own entries, not its subfolders; reading
        // records whether a request is pending.
        reading = ::ReadDirectoryChangesW(folder.get(), buffer, sizeof buffer, FALSE, kChanges,
                                          nullptr, &overlapped, nullptr) != 0;
        return reading;
    }

    // The system writes into buffer and overlapped until the request ends, so the request is
    // cancelled and waited for before they are freed.
    ~WatchedFolder() {
        if (!reading)
            return;
        ::CancelIoEx(folder.get(), &overlapped);
        DWORD ignored = 0;
        ::GetOverlappedResult(folder.get(), &overlapped, &ignored, TRUE);
    }
};

class DirectoryChangeWatches final : public FolderWatches {
public:
    // The event is manual-reset: once stop() sets it, it stays set, and every later next() returns
    // nullopt.
    DirectoryChangeWatches() : m_stopSignal(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        if (!m_stopSignal.isOpen())
            ThrowLastError();
    }

    bool watch(const std::filesystem::path& folder, const std::filesystem::path& name) override {
        // One wait handle is kept for the stop event. With 63 folders, 63 plus 1 reaches
        // MAXIMUM_WAIT_OBJECTS (64), and the next watch throws.
        if (m_folders.size() + 1 >= MAXIMUM_WAIT_OBJECTS)
            throw IoError(IoCodeFromWindowsError(ERROR_TOO_MANY_OPEN_FILES));
        auto watched = std::make_unique<WatchedFolder>();
        // Backup semantics let CreateFileW open a folder, and sharing delete leaves the folder
        // free to be renamed or removed while watched.
        watched->folder = WindowsHandle(::CreateFileW(
            folder.wstring().c_str(), FILE_LIST_DIRECTORY,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
        if (!watched->folder.isOpen()) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
                return false;
            ThrowLastError();
        }
        BY_HANDLE_FILE_INFORMATION information{};
        if (!::GetFileInformationByHandle(watched->folder.get(), &information))
            ThrowLastError();
        // A file where a folder is expected counts as no folder, so it returns false as for a
        // missing one.
        if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            return false;
        watched->changeSignal = WindowsHandle(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!watched->changeSignal.isOpen())
            ThrowLastError();
        watched->name = name.wstring();
        if (!watched->read())
            ThrowLastError();
        // Folders are held by pointer so the buffer and OVERLAPPED that a pending read writes into
        // stay put as the vector grows.
        m_folders.push_back(std::move(watched));
        return true;
    }

    // Each WatchedFolder's destructor cancels its pending read.
    void clear() override { m_folders.clear(); }

    std::optional<std::vector<FolderNews>> next() override {
        for (;;) {
            std::vector<HANDLE> signals;
            for (const auto& folder : m_folders)
                signals.push_back(folder->changeSignal.get());
            signals.push_back(m_stopSignal.get());
            // Folder i waits at index i and the stop event last; when several are signalled, the
            // lowest index is returned, so folder answers come before stop.
            const DWORD signalled = ::WaitForMultipleObjects(static_cast<DWORD>(signals.size()),
                                                             signals.data(), FALSE, INFINITE);
            if (signalled == WAIT_OBJECT_0 + m_folders.size())
                return std::nullopt;
            // WAIT_FAILED or any other result is reported as lost news.
            if (signalled >= WAIT_OBJECT_0 + m_folders.size())
                return std::vector<FolderNews>{{0, FolderChange::NewsLost}};
            const std::size_t index = signalled - WAIT_OBJECT_0;
            // An answer only about other names is dropped; a new read is already pending, so the
            // loop waits again.
            std::vector<FolderNews> batch = takeNews(index);
            if (!batch.empty())
                return batch;
        }
    }

    void stop() override { ::SetEvent(m_stopSignal.get()); }

private:
    // What the folder's answer says of its name, asking for the next changes.
    std::vector<FolderNews> takeNews(std::size_t index) {
        WatchedFolder& watched = *m_folders[index];
        // The signalled request is complete, so the destructor must not cancel it, even if reading
        // is not renewed below.
        watched.reading = false;
        DWORD count = 0;
        // A folder removed ends its reading with an error.
        if (!::GetOverlappedResult(watched.folder.get(), &watched.overlapped, &count, FALSE))
            return {{index, FolderChange::FolderGone}};
        std::vector<FolderNews> batch;
        if (count == 0) // the buffer overflowed
            batch.push_back({index, FolderChange::NewsLost});
        for (DWORD offset = 0; count > 0;) {
            const auto* entry =
                reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(watched.buffer + offset);
            // FileNameLength counts bytes and the name has no terminating nul: 18 bytes is a
            // 9-character name.
            const std::wstring_view entryName(entry->FileName,
                                              entry->FileNameLength / sizeof(wchar_t));
            if (SameName(entryName, watched.name)) {
                // Whatever action is left, such as FILE_ACTION_MODIFIED, is taken as a write.
                if (entry->Action == FILE_ACTION_REMOVED ||
                    entry->Action == FILE_ACTION_RENAMED_OLD_NAME)
                    batch.push_back({index, FolderChange::EntryRemoved});
                else if (entry->Action == FILE_ACTION_ADDED ||
                         entry->Action == FILE_ACTION_RENAMED_NEW_NAME)
                    batch.push_back({index, FolderChange::EntryAdded});
                else
                    batch.push_back({index, FolderChange::EntryWritten});
            }
            if (entry->NextEntryOffset == 0)
                break;
            offset += entry->NextEntryOffset;
        }
        // If renewing the request fails, later changes would go unseen, so the folder is reported
        // gone and the caller watches the path again.
        if (!watched.read())
            batch.push_back({index, FolderChange::FolderGone});
        return batch;
    }

    WindowsHandle m_stopSignal;
    std::vector<std::unique_ptr<WatchedFolder>> m_folders;
};

} // namespace

std::unique_ptr<FolderWatches> MakeFolderWatches() {
    return std::make_unique<DirectoryChangeWatches>();
}

} // namespace level
