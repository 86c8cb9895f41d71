// SaveFile on Windows: the data goes to a new temporary file ".<name>.XXXXXX" in the target's
// folder, which commit() flushes (FlushFileBuffers) and puts in the target's place (ReplaceFileW,
// keeping the old file's attributes, or MoveFileExW with MOVEFILE_WRITE_THROUGH for a new
// level). Where no file can be created in that folder the target is rewritten in place.
#include "level/SaveFile.h"

#include "level/IoError.h"
#include "level/WindowsSystem.h"

#include <windows.h>

#include <cctype>
#include <fcntl.h>

namespace level {

namespace {

// The folder part of a path including its last separator, or "" for a bare name.
std::string FolderPart(const std::string& path) {
    const auto separator = path.find_last_of("/\\");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

constexpr std::size_t kTemporarySuffixLength = 6;

// Whether `entry` is a temporary file of an earlier save of `name` (".<name>.XXXXXX").
bool IsTemporaryOf(const std::string& entry, const std::string& name) {
    const std::string prefix = "." + name + ".";
    if (entry.size() != prefix.size() + kTemporarySuffixLength || !entry.starts_with(prefix))
        return false;
    for (std::size_t index = prefix.size(); index < entry.size(); ++index)
        if (!std::isalnum(static_cast<unsigned char>(entry[index])))
            return false;
    return true;
}

// Removes what killed saves of the same level left behind; best effort.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(Utf16(folder + "." + name + ".*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        try {
            const std::string entry = Utf8(found.cFileName);
            if (IsTemporaryOf(entry, name))
                ::DeleteFileW(Utf16(folder + entry).c_str());
        } catch (const IoError&) {
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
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
    } else if (const DWORD error = ::GetLastError(); error != ERROR_FILE_NOT_FOUND) {
        throw IoError(IoCodeFromWindowsError(error));
    }

    const std::string folder = FolderPart(m_targetPath);
    m_name = m_targetPath.substr(folder.size());
    if (m_name.empty()) {
        throw IoError(kInvalidFilename); // "something\" names a folder, not a file
    }
    m_folderPath = folder;

    std::string pathTemplate = folder + "." + m_name + ".XXXXXX";
    const int descriptor = m_fileSystem.createTemporary(pathTemplate.data());
    if (descriptor >= 0) {
        m_file = FileDescriptor(descriptor);
        m_temporary.path = pathTemplate;
        return;
    }

    // No file can be made beside the target (a folder the user may not write to, or a name so
    // long that the temporary name does not fit): rewrite the target itself.
    const DWORD error = ::GetLastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_FILENAME_EXCED_RANGE &&
        error != ERROR_INVALID_NAME) {
        throw IoError(IoCodeFromWindowsError(error));
    }
    m_file =
        FileDescriptor(m_fileSystem.open(m_targetPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0));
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
        data = data.subspan(static_cast<std::size_t>(written));
    }
}

void SaveFile::commit() {
    if (m_fileSystem.fsync(m_file.get()) != 0) {
        ThrowLastWindowsError();
    }
    m_file.close();
    if (m_temporary.path.empty()) {
        return; // written in place
    }
    if (m_fileSystem.rename(m_temporary.path.c_str(), m_targetPath.c_str()) != 0) {
        ThrowLastWindowsError();
    }
    m_temporary.path.clear(); // it is the target now
    RemoveStaleTemporaries(m_folderPath, m_name);
}

} // namespace level
