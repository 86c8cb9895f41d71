/*
 * Converts text between UTF-8 and UTF-16 and turns Windows error codes into the program's I/O
 * error codes. Each conversion asks Windows for the needed length with no output buffer, then
 * converts into a string of exactly that length. A length of zero or less, which is what an
 * invalid sequence gives, throws IoError with kInvalidFilename. ThrowLastWindowsError passes
 * GetLastError through the same mapping and throws the result.
 */
#include "level/WindowsSystem.h"

#include "level/IoError.h"

#include <windows.h>

namespace level {

std::wstring Utf16(std::string_view utf8) {
    // Empty input returns at once, because a zero-length conversion would report a length of 0 and
    // be read as a failure below.
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    const int length =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length <= 0)
        throw IoError(kInvalidFilename);
    std::wstring utf16(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, utf16.data(), length);
    return utf16;
}

std::string Utf8(std::wstring_view utf16) {
    if (utf16.empty())
        return {};
    const int size = static_cast<int>(utf16.size());
    const int length = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), size,
                                             nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        throw IoError(kInvalidFilename);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), size, utf8.data(), length,
                          nullptr, nullptr);
    return utf8;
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
        // Codes not named above pass through unchanged, so the caller sees the Windows number
        // itself.
        return static_cast<int>(error);
    }
}

void ThrowLastWindowsError() {
    throw IoError(IoCodeFromWindowsError(::GetLastError()));
}

} // namespace level
