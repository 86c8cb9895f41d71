/*
 * Gives each level I/O error code its user message and turns errno values into those codes.
 * IoError takes its message from MessageFor when built, so its text follows its code.
 */
#include "level/IoError.h"

#include <array>
#include <cerrno>
#include <utility>

namespace level {

namespace {

struct CodeMessage {
    int code;
    const char* message;
};

// Codes not listed here get the generic numbered message.
constexpr std::array<CodeMessage, 7> kMessages{{
    {kFileNotFound, "File not found"},
    {kInvalidFilename, "Invalid filename"},
    {kTooManyOpenFiles, "Too many open files"},
    {kFileAccessDenied, "File access denied"},
    {kReadBeyondEndOfFile, "Read beyond end of file"},
    {kDiskFull, "Disk full"},
    {kInvalidNumericInput, "Invalid numeric input"},
}};

} // namespace

IoError::IoError(int code) : std::runtime_error(MessageFor(code)), m_code(code) {}

std::string IoError::MessageFor(int code) {
    for (const auto& entry : kMessages) {
        if (entry.code == code) {
            return entry.message;
        }
    }
    // For example, code 42 becomes "I/O error 42".
    return "I/O error " + std::to_string(code);
}

int IoCodeFromErrno(int err) {
    switch (err) {
    case ENOENT:
        return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
        return kInvalidFilename;
    case EMFILE:
    case ENFILE:
        return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return kFileAccessDenied;
    case ENOSPC:
    case EDQUOT:
        return kDiskFull;
    default:
        // Any errno not mapped above is passed on unchanged as the code.
        return err;
    }
}

void ThrowIoErrorFromErrno(int err) {
    throw IoError(IoCodeFromErrno(err));
}

} // namespace level
