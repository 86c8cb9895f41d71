// The Windows side of the program's names and errors (defined in FileSystemWindows.cpp): names
// and text are UTF-8 inside the program and UTF-16 at every Windows call, and Windows error codes
// become the same I/O error codes that errno values become on POSIX systems.
#pragma once

#include <string>
#include <string_view>

namespace level {

// What a conversion does with a sequence that is not valid UTF-8 (or UTF-16): refuse it, throwing
// IoError 3 (a name that cannot be one), or put U+FFFD in its place (text that is only passed on).
enum class InvalidSequences { Refused, Replaced };

// UTF-8 to UTF-16 and back.
std::wstring Utf16(std::string_view utf8, InvalidSequences invalid = InvalidSequences::Refused);
std::string Utf8(std::wstring_view utf16, InvalidSequences invalid = InvalidSequences::Refused);

// The I/O error code for a Windows error code; the table is in FileSystemWindows.cpp, and any
// code it does not name is used as the I/O error code itself.
int IoCodeFromWindowsError(unsigned long error);

} // namespace level
