// IoError is the one failure that level file operations raise. It owns a numeric I/O error code
// and the message the user is shown for it; POSIX errno values are turned into these codes by
// IoCodeFromErrno.
#pragma once

#include <stdexcept>
#include <string>

namespace level {

inline constexpr int kFileNotFound = 2;
inline constexpr int kInvalidFilename = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kFileAccessDenied = 5;
inline constexpr int kReadBeyondEndOfFile = 100;
inline constexpr int kDiskFull = 101;
inline constexpr int kInvalidNumericInput = 106;

class IoError : public std::runtime_error {
public:
    explicit IoError(int code);

    int code() const noexcept { return m_code; }

    // The message for a code: the fixed text of a known code, else "I/O error <code>".
    static std::string MessageFor(int code);

private:
    int m_code;
};

// The I/O error code for an errno value; the table is in IoError.cpp, and any errno it does not
// name is used as the code itself.
int IoCodeFromErrno(int err);

// Throws the IoError for an errno value.
[[noreturn]] void ThrowIoErrorFromErrno(int err);

} // namespace level
