// SaveFile on Windows: the data goes to a new temporary file (kTemporaryNamePrefix and six
// letters or digits) in the target's folder, which commit() flushes (FlushFileBuffers) and puts
// in the target's place (ReplaceFileW, keeping the old file's attributes, or MoveFileExW with
// MOVEFILE_WRITE_THROUGH for a new level). Where no file can be created in that folder the
// target is written over in place and then cut to the written length.
#include "level/SaveFile.h"

#include "level/IoError.h"
#include "level/WindowsSystem.h"

#include <windows.h>

#include <fcntl.h>

namespace level {

namespace {

// The folder part of a path including its last separator, or "" for a bare name.
std::string FolderPart(const std::string& path) {
    const auto separator = path.find_last_of("/\\");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

// The full path of a name, or "" when it has none.
std::wstring FullPath(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            return std::wstring();
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
}

// Whether the file at path is the running program's own .exe (Windows names ignore case).
bool IsRunningProgram(const std::string& path) {
    std::wstring program(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
        if (length == 0)
            return false;
        if (length < program.size()) {
            program.resize(length);
            break;
        }
        program.resize(program.size() * 2);
    }
    const std::wstring target = FullPath(Utf16(path));
    return !target.empty() &&
           ::CompareStringOrdinal(target.c_str(), static_cast<int>(target.size()), program.c_str(),
                                  static_cast<int>(program.size()), TRUE) == CSTR_EQUAL;
}

} // namespace

SaveFile::TemporaryFile::~TemporaryFile() {
    if (!path.empty()) {
        try {
            ::DeleteFileW(Utf16(path).c_str());
        } catch (const IoError&) {
        }
    }
}

SaveFile::SaveFile(const std::string& fileName, FileSystem& fileSystem) : m_fileSystem(fileSystem) {
    if (fileName.empty()) {
        throw IoError(kInvalidFilename);
    }
    m_targetPath = fileName;
    const DWORD attributes = ::GetFileAttributesW(Utf16(m_targetPath).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
            throw IoError(kFileAccessDenied);
        }
        // Replacing it would leave the program running from a file that is gone.
        if (IsRunningProgram(m_targetPath)) {
            throw IoError(kFileAccessDenied);
        }
    } else if (const DWORD error = ::GetLastError(); error != ERROR_FILE_NOT_FOUND) {
        throw IoError(IoCodeFromWindowsError(error));
    }

    const std::string folder = FolderPart(m_targetPath);
    if (m_targetPath.size() == folder.size()) {
        throw IoError(kInvalidFilename); // "something\" names a folder, not a file
    }
    m_folderPath = folder;

    std::string pathTemplate = folder + std::string(kTemporaryNamePrefix) + "XXXXXX";
    const int descriptor = m_fileSystem.createTemporary(pathTemplate.data());
    if (descriptor >= 0) {
        m_file = FileDescriptor(descriptor);
        m_temporary.path = pathTemplate;
        return;
    }

    // No file can be made beside the target (a folder the user may not write to, or a name so
    // long that the temporary name does not fit): rewrite the target itself.
    const DWORD error = ::GetLastError();
    // A level that does not exist yet cannot be made there either.
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (error != ERROR_ACCESS_DENIED && error != ERROR_FILENAME_EXCED_RANGE &&
         error != ERROR_INVALID_NAME)) {
        throw IoError(IoCodeFromWindowsError(error));
    }
    // Not truncated on opening: commit() cuts the file to the written length only after the new
    // data is in it, so that a save stopped half-way never leaves an empty file.
    m_file = FileDescriptor(m_fileSystem.open(m_targetPath.c_str(), O_WRONLY, 0));
    if (!m_file.isOpen()) {
        ThrowLastWindowsError();
    }
}

void SaveFile::write(std::span<const unsigned char> data) {
    while (!data.empty()) {
        const ssize_t written = m_fileSystem.write(m_file.get(), data.data(), data.size());
        if (written < 0) {
            ThrowLastWindowsError();
        }
        if (written == 0) {
            throw IoError(kDiskFull);
        }
        m_written += static_cast<std::size_t>(written);
        data = data.subspan(static_cast<std::size_t>(written));
    }
}

void SaveFile::commit() {
    const bool inPlace = m_temporary.path.empty();
    if (inPlace && m_fileSystem.truncate(m_file.get(), static_cast<off_t>(m_written)) != 0) {
        ThrowLastWindowsError();
    }
    if (m_fileSystem.fsync(m_file.get()) != 0) {
        ThrowLastWindowsError();
    }
    m_file.close();
    if (inPlace) {
        return;
    }
    if (m_fileSystem.rename(m_temporary.path.c_str(), m_targetPath.c_str()) != 0) {
        ThrowLastWindowsError();
    }
    m_temporary.path.clear(); // it is the target now
}

} // namespace level
