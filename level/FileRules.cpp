/*
 * Checks shared by loading, saving and reading: writing needs a regular file with some write bit,
 * an open is always followed by its status, and a failed seam call becomes the IoError its
 * lastError names.
 */
#include "level/FileRules.h"

#include "level/IoError.h"

namespace level {

void RequireWritableRegularFile(const struct stat& status) {
    if (!S_ISREG(status.st_mode) || (status.st_mode & 0222) == 0) {
        throw IoError(kFileAccessDenied);
    }
}

FileDescriptor OpenExisting(const std::string& fileName, Access access, FileSystem& fileSystem,
                            struct stat& status) {
    if (fileName.empty()) {
        throw IoError(kInvalidFilename);
    }
    FileDescriptor file(fileSystem.open(fileName.c_str(), access));
    if (!file.isOpen() || fileSystem.fileStatus(file.get(), status) != 0) {
        ThrowLastError(fileSystem);
    }
    return file;
}

void ThrowLastError(FileSystem& fileSystem) {
    throw IoError(fileSystem.lastError().code);
}

} // namespace level
