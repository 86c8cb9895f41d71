// ReadWholeFile on Windows: the file is opened for reading only through the seam, and anything
// that is not a file on a disk (a device, a pipe) is refused before it is read; a folder cannot
// be opened at all (access denied).
#include "level/FileContents.h"

#include "level/FileDescriptor.h"
#include "level/IoError.h"
#include "level/ReadToEnd.h"
#include "level/WindowsSystem.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

namespace level {

std::vector<unsigned char> ReadWholeFile(const std::string& fileName, FileSystem& fileSystem) {
    if (fileName.empty()) {
        throw IoError(kInvalidFilename);
    }
    FileDescriptor file(fileSystem.open(fileName.c_str(), O_RDONLY, 0));
    if (!file.isOpen()) {
        ThrowLastWindowsError();
    }
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(file.get()));
    LARGE_INTEGER size{};
    if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileSizeEx(handle, &size)) {
        throw IoError(kFileAccessDenied);
    }
    std::vector<unsigned char> bytes =
        ReadToEnd(fileSystem, file.get(), static_cast<std::size_t>(size.QuadPart),
                  [] { ThrowLastWindowsError(); });
    file.close();
    return bytes;
}

} // namespace level
