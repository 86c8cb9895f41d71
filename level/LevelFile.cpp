#include "level/LevelFile.h"

#include "level/FileDescriptor.h"
#include "level/IoError.h"
#include "level/LevelRecords.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace level {

void LoadLevel(const std::string& fileName, LevelGrid& grid, FileSystem& fileSystem) {
    if (fileName.empty()) {
        throw IoError(kInvalidFilename);
    }
    // O_NONBLOCK keeps a pipe or a device from blocking the open; fstat then refuses them.
    FileDescriptor file(
        fileSystem.open(fileName.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0));
    if (!file.isOpen()) {
        throw IoError(IoCodeFromErrno(errno));
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        throw IoError(IoCodeFromErrno(errno));
    }
    // Permission bits that grant write to no one make the file read-only, for the superuser too
    // (whose open succeeds regardless).
    if (!S_ISREG(status.st_mode) || (status.st_mode & 0222) == 0) {
        throw IoError(kFileAccessDenied);
    }

    // The whole level in one read; only partial reads and signals make it loop.
    LevelBytes bytes;
    std::size_t count = 0;
    int readError = 0;
    while (count < bytes.size()) {
        const ssize_t got = fileSystem.read(file.get(), bytes.data() + count, bytes.size() - count);
        if (got > 0) {
            count += static_cast<std::size_t>(got);
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            readError = errno;
            break;
        }
    }
    if (const int err = file.close(); err != 0 && readError == 0) {
        readError = err;
    }

    // What was read before a failure has reached its cells, as it would record by record.
    Apply(bytes, count, grid);
    if (readError != 0) {
        throw IoError(IoCodeFromErrno(readError));
    }
    if (count < bytes.size()) {
        throw IoError(kReadBeyondEndOfFile);
    }
}

} // namespace level
