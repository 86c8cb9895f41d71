/*
 * Reads a whole existing regular file through the FileSystem seam; ReadWholeFile is
 * ReadWholeFileUpTo with SIZE_MAX as its limit. The size from the file's status refuses a file
 * over the limit before any read, and the running total refuses it again if the file grew
 * meanwhile.
 */
#include "level/FileContents.h"

#include "level/FileRules.h"
#include "level/IoError.h"
#include "level/UniqueHandle.h"

#include <cstdint>

namespace level {

std::vector<unsigned char> ReadWholeFile(const std::string& fileName, FileSystem& fileSystem) {
    return *ReadWholeFileUpTo(fileName, SIZE_MAX, fileSystem);
}

std::optional<std::vector<unsigned char>>
ReadWholeFileUpTo(const std::string& fileName, std::size_t limit, FileSystem& fileSystem) {
    struct stat status {};
    FileDescriptor file = OpenExisting(fileName, Access::Read, fileSystem, status);
    // Anything but a regular file is refused before a single byte is read.
    if (!S_ISREG(status.st_mode)) {
        throw IoError(kFileAccessDenied);
    }
    if (static_cast<std::uintmax_t>(status.st_size) > limit) {
        return std::nullopt;
    }
    // Read until the end of the file; its size only reserves room.
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    unsigned char buffer[65536];
    for (;;) {
        const ssize_t got = fileSystem.read(file.get(), buffer, sizeof buffer);
        if (got > 0) {
            bytes.insert(bytes.end(), buffer, buffer + got);
            if (bytes.size() > limit) {
                return std::nullopt;
            }
        } else if (got == 0) {
            break;
        } else if (const SystemError error = fileSystem.lastError(); !error.interrupted) {
            throw IoError(error.code);
        }
    }
    if (const int err = file.close(); err != 0) {
        ThrowIoErrorFromErrno(err);
    }
    return bytes;
}

} // namespace level
