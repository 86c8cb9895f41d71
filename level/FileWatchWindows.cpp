// The Windows file watch: ReadDirectoryChangesW on the file's folder, overlapped, so that the
// thread waits for a change or for the event that ends it.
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

bool SameName(std::wstring_view one, std::wstring_view other) {
    return ::CompareStringOrdinal(one.data(), static_cast<int>(one.size()), other.data(),
                                  static_cast<int>(other.size()), TRUE) == CSTR_EQUAL;
}

class DirectoryChangeWatch final : public FolderWatch {
public:
    DirectoryChangeWatch(const std::filesystem::path& folder, const std::filesystem::path& name)
        : m_changeSignal(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          m_stopSignal(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_name(name.wstring()) {
        if (!m_changeSignal.isOpen() || !m_stopSignal.isOpen())
            ThrowLastError();
        m_folder = WindowsHandle(::CreateFileW(
            folder.wstring().c_str(), FILE_LIST_DIRECTORY,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
        if (!m_folder.isOpen())
            ThrowLastError();
    }

    std::optional<FileNews> next() override {
        OVERLAPPED overlapped{};
        overlapped.hEvent = m_changeSignal.get();
        ::ResetEvent(m_changeSignal.get());
        if (!::ReadDirectoryChangesW(m_folder.get(), m_buffer, sizeof m_buffer, FALSE,
                                     FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE |
                                         FILE_NOTIFY_CHANGE_SIZE,
                                     nullptr, &overlapped, nullptr))
            return FileNews{false, true};
        const HANDLE signals[2] = {m_changeSignal.get(), m_stopSignal.get()};
        if (::WaitForMultipleObjects(2, signals, FALSE, INFINITE) != WAIT_OBJECT_0) {
            ::CancelIoEx(m_folder.get(), &overlapped);
            DWORD ignored = 0;
            ::GetOverlappedResult(m_folder.get(), &overlapped, &ignored, TRUE);
            return std::nullopt;
        }
        DWORD count = 0;
        if (!::GetOverlappedResult(m_folder.get(), &overlapped, &count, FALSE))
            return FileNews{false, true};
        FileNews news;
        news.written = count == 0; // the buffer overflowed: it may have been written
        for (DWORD offset = 0; count > 0 && !news.gone;) {
            const auto* entry = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(m_buffer + offset);
            const std::wstring_view entryName(entry->FileName,
                                              entry->FileNameLength / sizeof(wchar_t));
            if (SameName(entryName, m_name)) {
                if (entry->Action == FILE_ACTION_REMOVED ||
                    entry->Action == FILE_ACTION_RENAMED_OLD_NAME)
                    news.gone = true;
                else
                    news.written = true;
            }
            if (entry->NextEntryOffset == 0)
                break;
            offset += entry->NextEntryOffset;
        }
        return news;
    }

    void stop() override { ::SetEvent(m_stopSignal.get()); }

private:
    WindowsHandle m_folder;
    WindowsHandle m_changeSignal;
    WindowsHandle m_stopSignal;
    std::wstring m_name;
    alignas(DWORD) unsigned char m_buffer[16384];
};

} // namespace

std::unique_ptr<FolderWatch> WatchFolder(const std::filesystem::path& folder,
                                         const std::filesystem::path& name) {
    return std::make_unique<DirectoryChangeWatch>(folder, name);
}

} // namespace level
