// LoadLevel on Windows: the file is opened for reading and writing through the seam, so a file
// with the read-only attribute cannot be loaded, and anything that is not a file on a disk (a
// folder, a device, a pipe) is refused before it is read.
#include "level/LevelFile.h"

#include "level/FileDescriptor.h"
#include "level/IoError.h"
#include "level/LevelRecords.h"
#include "level/WindowsSystem.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

namespace level {

void LoadLevel(const std::string& fileName, LevelGrid& grid, FileSystem& fileSystem) {
    if (fileName.empty()) {
        throw IoError(kInvalidFilename);
    }
    FileDescriptor file(fileSystem.open(fileName.c_str(), O_RDWR, 0));
    if (!file.isOpen()) {
        ThrowLastWindowsError();
    }
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(file.get()));
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileType(handle) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(handle, &information) ||
        (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
        throw IoError(kFileAccessDenied);
    }

    // The whole level in one read; only partial reads make it loop.
    LevelFileBytes bytes;
    std::size_t count = 0;
    unsigned long readError = 0;
    while (count < bytes.size()) {
        const ssize_t got = fileSystem.read(file.get(), bytes.data() + count, bytes.size() - count);
        if (got > 0) {
            count += static_cast<std::size_t>(got);
        } else if (got == 0) {
            break;
        } else {
            readError = ::GetLastError();
            break;
        }
    }
    file.close();

    // What was read before a failure has reached its cells, as it would record by record.
    Apply(bytes, count, grid);
    if (readError != 0) {
        throw IoError(IoCodeFromWindowsError(readError));
    }
    if (count < bytes.size()) {
        throw IoError(kReadBeyondEndOfFile);
    }
}

} // namespace level
