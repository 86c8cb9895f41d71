// What the Windows files of the level library share: names are UTF-8 inside the program and
// UTF-16 at every Windows call, and Windows error codes become the same I/O error codes that
// errno values become on POSIX systems.
#pragma once

#include <string>
#include <string_view>

namespace level {

// UTF-8 to UTF-16 and back; a sequence that is not valid UTF-8 (or UTF-16) throws IoError 3.
std::wstring Utf16(std::string_view utf8);
std::string Utf8(std::wstring_view utf16);

// ERROR_FILE_NOT_FOUND -> 2; ERROR_PATH_NOT_FOUND, ERROR_INVALID_NAME -> 3;
// ERROR_TOO_MANY_OPEN_FILES -> 4; ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION,
// ERROR_LOCK_VIOLATION -> 5; ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL -> 101; any other code is
// used as the I/O error code itself.
int IoCodeFromWindowsError(unsigned long error);

// Throws the IoError for GetLastError().
[[noreturn]] void ThrowLastWindowsError();

} // namespace level
