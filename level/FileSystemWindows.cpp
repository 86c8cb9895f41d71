// The file system seam on Windows: each member makes the Win32 call in place of the POSIX one
// (CreateFileW, ReadFile, WriteFile, SetEndOfFile, FlushFileBuffers, ReplaceFileW /
// MoveFileExW) on a C runtime descriptor that owns the file's handle, so that FileDescriptor
// closes it. A failure returns -1 and leaves the Windows error code in GetLastError(). Paths
// are UTF-8.
#include "level/FileSystem.h"

#include "level/WindowsSystem.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <random>
#include <string_view>
#include <sys/stat.h>

namespace level {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The wide form of a path; an invalid UTF-8 name is reported as ERROR_INVALID_NAME.
bool WidePath(const char* path, std::wstring& wide) {
    try {
        wide = Utf16(path);
        return true;
    } catch (...) {
        ::SetLastError(ERROR_INVALID_NAME);
        return false;
    }
}

// Hands a handle to the C runtime, which closes it with the descriptor.
int DescriptorFor(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE)
        return -1;
    const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (descriptor < 0) {
        ::CloseHandle(handle);
        ::SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    }
    return descriptor;
}

HANDLE HandleOf(int descriptor) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
}

// The full path of a name; ReplaceFileW under Wine fails (ERROR_DIRECTORY) on relative ones.
std::wstring FullPath(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            return path;
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
}

DWORD Chunk(std::size_t size) {
    return static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
}

} // namespace

int FileSystem::open(const char* path, int flags, mode_t) {
    std::wstring wide;
    if (!WidePath(path, wide))
        return -1;
    const int access = flags & (O_RDONLY | O_WRONLY | O_RDWR);
    const DWORD desired = access == O_WRONLY ? GENERIC_WRITE
                          : access == O_RDWR ? GENERIC_READ | GENERIC_WRITE
                                             : GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    if ((flags & O_CREAT) && (flags & O_EXCL))
        disposition = CREATE_NEW;
    else if (flags & O_CREAT)
        disposition = (flags & O_TRUNC) ? CREATE_ALWAYS : OPEN_ALWAYS;
    else if (flags & O_TRUNC)
        disposition = TRUNCATE_EXISTING;
    return DescriptorFor(::CreateFileW(wide.c_str(), desired, kShareAll, nullptr, disposition,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
}

int FileSystem::createTemporary(char* pathTemplate) {
    constexpr std::string_view kLetters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr std::size_t kSuffix = 6;
    const std::size_t length = std::strlen(pathTemplate);
    if (length < kSuffix || std::string_view(pathTemplate + length - kSuffix) != "XXXXXX") {
        ::SetLastError(ERROR_INVALID_NAME);
        return -1;
    }
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> letter(0, kLetters.size() - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t index = length - kSuffix; index < length; ++index)
            pathTemplate[index] = kLetters[letter(generator)];
        std::wstring wide;
        if (!WidePath(pathTemplate, wide))
            return -1;
        const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS)
            return DescriptorFor(handle);
    }
    return -1;
}

ssize_t FileSystem::read(int descriptor, void* buffer, std::size_t size) {
    DWORD got = 0;
    if (!::ReadFile(HandleOf(descriptor), buffer, Chunk(size), &got, nullptr))
        return -1;
    return static_cast<ssize_t>(got);
}

ssize_t FileSystem::write(int descriptor, const void* data, std::size_t size) {
    DWORD written = 0;
    if (!::WriteFile(HandleOf(descriptor), data, Chunk(size), &written, nullptr))
        return -1;
    return static_cast<ssize_t>(written);
}

int FileSystem::truncate(int descriptor, off_t length) {
    const HANDLE handle = HandleOf(descriptor);
    LARGE_INTEGER position{};
    position.QuadPart = length;
    return ::SetFilePointerEx(handle, position, nullptr, FILE_BEGIN) && ::SetEndOfFile(handle) ? 0
                                                                                               : -1;
}

// The .exe's status as the C runtime's stat gives it, asked by its UTF-16 name: the narrow stat
// would read a UTF-8 name in the ANSI code page (SaveFile compares the .exe's full path).
int FileSystem::programStatus(struct stat& status) {
    std::wstring program(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
        if (length == 0)
            return -1;
        if (length < program.size()) {
            program.resize(length);
            break;
        }
        program.resize(program.size() * 2);
    }
    return ::wstat(program.c_str(), &status);
}

int FileSystem::fsync(int descriptor) {
    return ::FlushFileBuffers(HandleOf(descriptor)) ? 0 : -1;
}

// ReplaceFileW keeps the replaced file's attributes and security; a target that does not exist
// yet is made by moving the new file there.
int FileSystem::rename(const char* from, const char* to) {
    std::wstring wideFrom;
    std::wstring wideTo;
    if (!WidePath(from, wideFrom) || !WidePath(to, wideTo))
        return -1;
    wideFrom = FullPath(wideFrom);
    wideTo = FullPath(wideTo);
    if (::GetFileAttributesW(wideTo.c_str()) != INVALID_FILE_ATTRIBUTES) {
        if (::ReplaceFileW(wideTo.c_str(), wideFrom.c_str(), nullptr,
                           REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
            return 0;
        if (::GetLastError() != ERROR_FILE_NOT_FOUND)
            return -1;
    }
    return ::MoveFileExW(wideFrom.c_str(), wideTo.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : -1;
}

FileSystem& SystemFileSystem() {
    static FileSystem system;
    return system;
}

} // namespace level
