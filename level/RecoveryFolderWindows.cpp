// Where recovery copies are kept on Windows (%LOCALAPPDATA%\pelkar-editor), and the editor's
// lock through LockFileEx.
#include "level/IoError.h"
#include "level/RecoveryCopy.h"
#include "level/WindowsSystem.h"

#include <windows.h>

#include <cstdlib>

namespace level {

// Without LOCALAPPDATA, the folder is built under USERPROFILE, and without that under ".", the
// current folder.
std::filesystem::path RecoveryFolder() {
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (local && local[0] != L'\0')
        return std::filesystem::path(local) / L"pelkar-editor";
    const wchar_t* profile = _wgetenv(L"USERPROFILE");
    return std::filesystem::path(profile ? profile : L".") / L"AppData" / L"Local" /
           L"pelkar-editor";
}

long ProcessNumber() {
    return static_cast<long>(::GetCurrentProcessId());
}

namespace {

// Sharing read, write and delete lets other editors open the file to test the lock, and lets
// release() delete it while the handle is still open.
HANDLE OpenLockFile(const std::filesystem::path& path, DWORD disposition) {
    return ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Locks one byte at offset 0 (the zeroed OVERLAPPED), which works even on an empty file;
// LOCKFILE_FAIL_IMMEDIATELY turns a lock held elsewhere into a failure instead of a wait.
bool LockNow(HANDLE file) {
    OVERLAPPED whole{};
    return ::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                        &whole) != 0;
}

} // namespace

// OPEN_ALWAYS creates the file or opens an existing one; a lock already taken by another process
// becomes kFileAccessDenied.
EditorLock::EditorLock(const std::filesystem::path& path) : m_path(path) {
    HANDLE file = OpenLockFile(path, OPEN_ALWAYS);
    if (file == INVALID_HANDLE_VALUE)
        throw IoError(IoCodeFromWindowsError(::GetLastError()));
    if (!LockNow(file)) {
        ::CloseHandle(file);
        throw IoError(kFileAccessDenied);
    }
    m_handle = reinterpret_cast<std::intptr_t>(file);
}

EditorLock::~EditorLock() {
    if (m_handle != -1)
        ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

void EditorLock::release() {
    if (m_handle == -1)
        return;
    ::DeleteFileW(m_path.c_str()); // removed once the handle closes
    ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
    m_handle = -1;
}

// Any failure to lock counts as held, and a lock taken here ends when the handle closes.
bool IsLockHeld(const std::filesystem::path& path) {
    HANDLE file = OpenLockFile(path, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool held = !LockNow(file);
    ::CloseHandle(file);
    return held;
}

} // namespace level
