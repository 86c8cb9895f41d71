// The file system seam on Windows: each member makes the Win32 call in place of the POSIX one
// (CreateFileW, ReadFile, WriteFile, SetEndOfFile, FlushFileBuffers, ReplaceFileW /
// MoveFileExW, FindFirstFileExW, GetModuleFileNameW) on a C runtime descriptor that owns the
// file's handle, so that FileDescriptor closes it. A failure returns -1 and leaves the Windows
// error code in GetLastError(). Paths are UTF-8 here and UTF-16 at the system. There are no
// symbolic links to follow and no permission bits to keep.
#include "level/FileSystem.h"

#include "level/IoError.h"
#include "level/UniqueHandle.h"
#include "level/WindowsSystem.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <random>
#include <string_view>
#include <sys/stat.h>

namespace level {

const std::string_view kFolderSeparators = "/\\";

std::wstring Utf16(std::string_view utf8, InvalidSequences invalid) {
    if (utf8.empty())
        return {};
    const DWORD flags = invalid == InvalidSequences::Refused ? MB_ERR_INVALID_CHARS : 0;
    const int size = static_cast<int>(utf8.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, flags, utf8.data(), size, nullptr, 0);
    if (length <= 0)
        throw IoError(kInvalidFilename);
    std::wstring utf16(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, flags, utf8.data(), size, utf16.data(), length);
    return utf16;
}

std::string Utf8(std::wstring_view utf16, InvalidSequences invalid) {
    if (utf16.empty())
        return {};
    const DWORD flags = invalid == InvalidSequences::Refused ? WC_ERR_INVALID_CHARS : 0;
    const int size = static_cast<int>(utf16.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, flags, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        throw IoError(kInvalidFilename);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, flags, utf16.data(), size, utf8.data(), length, nullptr,
                          nullptr);
    return utf8;
}

int WindowsHandleKind::Close(Value handle) noexcept {
    return ::CloseHandle(handle) ? 0 : static_cast<int>(::GetLastError());
}

int IoCodeFromWindowsError(unsigned long error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return kInvalidFilename;
    case ERROR_TOO_MANY_OPEN_FILES:
        return kTooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return kFileAccessDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return kDiskFull;
    default:
        return static_cast<int>(error);
    }
}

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

// The running .exe's full path (GetModuleFileNameW); false, with the error left, on failure.
bool ModulePath(std::wstring& program) {
    program.assign(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
        if (length == 0)
            return false;
        if (length < program.size()) {
            program.resize(length);
            return true;
        }
        program.resize(program.size() * 2);
    }
}

// The mode bits stat gives for these attributes.
unsigned short StatusMode(DWORD attributes) {
    const int type = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? S_IFDIR : S_IFREG;
    const int bits = (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    return static_cast<unsigned short>(type | bits);
}

} // namespace

int FileSystem::open(const char* path, Access access) {
    std::wstring wide;
    if (!WidePath(path, wide))
        return -1;
    constexpr DWORD kDesired[] = {GENERIC_READ, GENERIC_READ | GENERIC_WRITE, GENERIC_WRITE};
    return DescriptorFor(::CreateFileW(wide.c_str(), kDesired[static_cast<int>(access)], kShareAll,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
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

int FileSystem::remove(const char* path) {
    std::wstring wide;
    return WidePath(path, wide) && ::DeleteFileW(wide.c_str()) ? 0 : -1;
}

// Anything not on a disk (a device, a pipe), or whose information cannot be read, is no
// regular file; a folder cannot be opened at all (access denied).
int FileSystem::fileStatus(int descriptor, struct stat& status) {
    status = {};
    const HANDLE handle = HandleOf(descriptor);
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileType(handle) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(handle, &information))
        return 0;
    status.st_mode = StatusMode(information.dwFileAttributes);
    const ULONGLONG size = (ULONGLONG{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
    status.st_size = static_cast<off_t>(std::min<ULONGLONG>(size, LONG_MAX));
    return 0;
}

int FileSystem::saveTarget(std::string& path, struct stat& status, bool& exists) {
    status = {};
    exists = false;
    std::wstring wide;
    if (!WidePath(path.c_str(), wide))
        return -1;
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : -1;
    exists = true;
    status.st_mode = StatusMode(attributes);
    return 0;
}

// The attributes say it all: the read-only one is in the status.
int FileSystem::mayWrite(const char*) {
    return 0;
}

int FileSystem::keepPermissions(int, const struct stat*) {
    return 0;
}

// MoveFileExW and ReplaceFileW have written the folder through already.
void FileSystem::syncFolder(const char*) {}

int FileSystem::programPath(std::string& path) {
    std::wstring program;
    if (!ModulePath(program))
        return -1;
    try {
        path = Utf8(program);
        return 0;
    } catch (...) {
        ::SetLastError(ERROR_INVALID_NAME);
        return -1;
    }
}

// Asked by its UTF-16 name: the narrow stat would read a UTF-8 name in the ANSI code page.
int FileSystem::programStatus(struct stat& status) {
    std::wstring program;
    return ModulePath(program) ? ::wstat(program.c_str(), &status) : -1;
}

// Windows gives no file numbers to stat, so the full paths are compared (ignoring case, as
// Windows names do).
bool FileSystem::isRunningProgram(const std::string& path, const struct stat&) {
    std::wstring program;
    std::wstring target;
    if (!ModulePath(program) || !WidePath(path.c_str(), target))
        return false;
    target = FullPath(target);
    return ::CompareStringOrdinal(target.c_str(), static_cast<int>(target.size()), program.c_str(),
                                  static_cast<int>(program.size()), TRUE) == CSTR_EQUAL;
}

// Every name is matched by the visitor rather than by the system, which would match short 8.3
// names too.
int FileSystem::listFolder(const std::filesystem::path& folder, FolderVisitor& visitor) {
    constexpr DWORD kLeftOut =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    const std::wstring pattern = (folder / L"*").wstring();
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return -1;
    do {
        if (found.dwFileAttributes & kLeftOut)
            continue;
        std::string name;
        try {
            name = Utf8(found.cFileName);
        } catch (const IoError&) {
            continue; // a name no UTF-8 can hold could not be opened again
        }
        if (visitor.wanted(name))
            visitor.add(name);
    } while (::FindNextFileW(search, &found));
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    ::SetLastError(error);
    return error == ERROR_NO_MORE_FILES ? 0 : -1;
}

int FileSystem::enterFolder(const std::filesystem::path& folder) {
    return ::SetCurrentDirectoryW(folder.c_str()) ? 0 : -1;
}

SystemError FileSystem::lastError() {
    const DWORD error = ::GetLastError();
    return {IoCodeFromWindowsError(error), false,
            error == ERROR_ACCESS_DENIED || error == ERROR_FILENAME_EXCED_RANGE ||
                error == ERROR_INVALID_NAME};
}

FileSystem& SystemFileSystem() {
    static FileSystem system;
    return system;
}

} // namespace level
