#include "level/FileRules.h"

#include "level/IoError.h"

namespace level {

void RequireWritableRegularFile(const struct stat& status) {
    if (!S_ISREG(status.st_mode) || (status.st_mode & 0222) == 0) {
        throw IoError(kFileAccessDenied);
    }
}

void ThrowLastError(FileSystem& fileSystem) {
    throw IoError(fileSystem.lastError().code);
}

} // namespace level
