// The Windows file watch: ReadDirectoryChangesW on the file's folder, overlapped, so that the
// thread waits for a change or for the event that ends it.
#include "level/FileWatch.h"

#include "level/IoError.h"
#include "level/WindowsSystem.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <thread>

namespace level {

namespace {

class Handle {
public:
    explicit Handle(HANDLE handle = nullptr) : m_handle(handle) {}
    ~Handle() {
        if (isOpen())
            ::CloseHandle(m_handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return m_handle; }
    void reset(HANDLE handle) {
        if (isOpen())
            ::CloseHandle(m_handle);
        m_handle = handle;
    }
    bool isOpen() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

[[noreturn]] void ThrowLastError() {
    throw IoError(IoCodeFromWindowsError(::GetLastError()));
}

bool SameName(std::wstring_view one, std::wstring_view other) {
    return ::CompareStringOrdinal(one.data(), static_cast<int>(one.size()), other.data(),
                                  static_cast<int>(other.size()), TRUE) == CSTR_EQUAL;
}

} // namespace

struct FileWatch::Watching {
    Handle folder;
    Handle changeSignal{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    Handle stopSignal{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::wstring name;
    std::function<void()> changed;
    std::atomic<bool> written{false};
    std::atomic<bool> gone{false};
    std::thread waiter;

    void wait() {
        alignas(DWORD) unsigned char buffer[16384];
        for (;;) {
            OVERLAPPED overlapped{};
            overlapped.hEvent = changeSignal.get();
            ::ResetEvent(changeSignal.get());
            if (!::ReadDirectoryChangesW(folder.get(), buffer, sizeof buffer, FALSE,
                                         FILE_NOTIFY_CHANGE_FILE_NAME |
                                             FILE_NOTIFY_CHANGE_LAST_WRITE |
                                             FILE_NOTIFY_CHANGE_SIZE,
                                         nullptr, &overlapped, nullptr))
                break;
            const HANDLE signals[2] = {changeSignal.get(), stopSignal.get()};
            if (::WaitForMultipleObjects(2, signals, FALSE, INFINITE) != WAIT_OBJECT_0) {
                ::CancelIoEx(folder.get(), &overlapped);
                DWORD ignored = 0;
                ::GetOverlappedResult(folder.get(), &overlapped, &ignored, TRUE);
                return;
            }
            DWORD count = 0;
            if (!::GetOverlappedResult(folder.get(), &overlapped, &count, FALSE))
                break;
            bool wasWritten = count == 0; // the buffer overflowed: it may have been written
            bool isGone = false;
            for (DWORD offset = 0; count > 0 && !isGone;) {
                const auto* entry =
                    reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer + offset);
                const std::wstring_view entryName(entry->FileName,
                                                  entry->FileNameLength / sizeof(wchar_t));
                if (SameName(entryName, name)) {
                    if (entry->Action == FILE_ACTION_REMOVED ||
                        entry->Action == FILE_ACTION_RENAMED_OLD_NAME)
                        isGone = true;
                    else
                        wasWritten = true;
                }
                if (entry->NextEntryOffset == 0)
                    break;
                offset += entry->NextEntryOffset;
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
    if (!m_watching->changeSignal.isOpen() || !m_watching->stopSignal.isOpen())
        ThrowLastError();
    std::filesystem::path folder = file.parent_path();
    if (folder.empty())
        folder = ".";
    m_watching->folder.reset(
        ::CreateFileW(folder.wstring().c_str(), FILE_LIST_DIRECTORY,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
    if (!m_watching->folder.isOpen())
        ThrowLastError();
    m_watching->name = file.filename().wstring();
    m_watching->changed = std::move(changed);
    m_watching->waiter = std::thread([watching = m_watching.get()] { watching->wait(); });
}

FileWatch::~FileWatch() {
    ::SetEvent(m_watching->stopSignal.get());
    m_watching->waiter.join();
}

bool FileWatch::takeChange() {
    return m_watching->written.exchange(false);
}

bool FileWatch::isGone() const {
    return m_watching->gone;
}

} // namespace level
