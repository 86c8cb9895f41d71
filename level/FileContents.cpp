#include "level/FileContents.h"

#include "level/FileDescriptor.h"
#include "level/FileRules.h"
#include "level/IoError.h"

#include <algorithm>

namespace level {

std::vector<unsigned char> ReadFileUpTo(const std::string& fileName, std::size_t limit,
                                        FileSystem& fileSystem) {
    struct stat status {};
    FileDescriptor file = OpenExisting(fileName, Access::Read, fileSystem, status);
    if (!S_ISREG(status.st_mode)) {
        throw IoError(kFileAccessDenied);
    }
    // Read until the end of the file or past the limit; its size only reserves room.
    const std::size_t wanted = limit + 1;
    std::vector<unsigned char> bytes;
    bytes.reserve(status.st_size > 0 ? std::min(static_cast<std::size_t>(status.st_size), wanted)
                                     : 0);
    unsigned char buffer[65536];
    while (bytes.size() < wanted) {
        const ssize_t got =
            fileSystem.read(file.get(), buffer, std::min(sizeof buffer, wanted - bytes.size()));
        if (got > 0) {
            bytes.insert(bytes.end(), buffer, buffer + got);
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
