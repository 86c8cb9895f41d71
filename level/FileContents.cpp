#include "level/FileContents.h"

#include "level/FileDescriptor.h"
#include "level/IoError.h"
#include "level/ReadToEnd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace level {

std::vector<unsigned char> ReadWholeFile(const std::string& fileName, FileSystem& fileSystem) {
    if (fileName.empty()) {
        throw IoError(kInvalidFilename);
    }
    FileDescriptor file(
        fileSystem.open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0));
    if (!file.isOpen()) {
        throw IoError(IoCodeFromErrno(errno));
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        throw IoError(IoCodeFromErrno(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        throw IoError(kFileAccessDenied);
    }
    std::vector<unsigned char> bytes =
        ReadToEnd(fileSystem, file.get(), static_cast<std::size_t>(status.st_size), [] {
            if (errno != EINTR)
                throw IoError(IoCodeFromErrno(errno));
        });
    if (const int err = file.close(); err != 0) {
        throw IoError(IoCodeFromErrno(err));
    }
    return bytes;
}

} // namespace level
