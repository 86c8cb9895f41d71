#include "level/SaveFile.h"

#include "level/FileRules.h"
#include "level/IoError.h"

#include <sys/stat.h>

namespace level {

namespace {

// The folder part of a path including its last separator, or "" for a bare name.
std::string FolderPart(const std::string& path) {
    const auto separator = path.find_last_of(kFolderSeparators);
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

} // namespace

SaveFile::TemporaryFile::~TemporaryFile() {
    if (!path.empty()) {
        fileSystem.remove(path.c_str());
    }
}

SaveFile::SaveFile(const std::string& fileName, FileSystem& fileSystem)
    : m_fileSystem(fileSystem), m_temporary(fileSystem) {
    if (fileName.empty()) {
        throw IoError(kInvalidFilename);
    }
    m_targetPath = fileName;
    struct stat status {};
    bool exists = false;
    if (m_fileSystem.saveTarget(m_targetPath, status, exists) != 0) {
        ThrowLastError(m_fileSystem);
    }
    if (exists) {
        RequireWritableRegularFile(status);
        // Replacing it would leave the program running from a file that is gone; a write in
        // place would be refused (text file busy).
        if (m_fileSystem.isRunningProgram(m_targetPath, status)) {
            throw IoError(kFileAccessDenied);
        }
        if (m_fileSystem.mayWrite(m_targetPath.c_str()) != 0) {
            ThrowLastError(m_fileSystem);
        }
    }

    const std::string folder = FolderPart(m_targetPath);
    if (m_targetPath.size() == folder.size()) {
        throw IoError(kInvalidFilename); // "something/" names a folder, not a file
    }
    m_folderPath = folder.empty() ? "." : folder;

    std::string pathTemplate = folder + std::string(kTemporaryNamePrefix) + "XXXXXX";
    const int descriptor = m_fileSystem.createTemporary(pathTemplate.data());
    if (descriptor >= 0) {
        m_file = FileDescriptor(descriptor);
        m_temporary.path = pathTemplate;
        if (m_fileSystem.keepPermissions(descriptor, exists ? &status : nullptr) != 0) {
            ThrowLastError(m_fileSystem);
        }
        return;
    }

    // No new file can be made in the target's folder (the user may write the level but not the
    // folder): the level itself is written over. A level that does not exist yet cannot be made
    // there either. Any other failure (no room, no inodes, a path too long) fails the save.
    if (const SystemError error = m_fileSystem.lastError(); !exists || !error.creationRefused) {
        throw IoError(error.code);
    }
    // Not truncated on opening: commit() cuts the file to the written length only after the new
    // data is in it, so that a save stopped half-way never leaves an empty file.
    m_file = FileDescriptor(m_fileSystem.open(m_targetPath.c_str(), Access::Write));
    if (!m_file.isOpen()) {
        ThrowLastError(m_fileSystem);
    }
}

void SaveFile::write(std::span<const unsigned char> data) {
    while (!data.empty()) {
        const ssize_t written = m_fileSystem.write(m_file.get(), data.data(), data.size());
        if (written < 0) {
            if (const SystemError error = m_fileSystem.lastError(); !error.interrupted) {
                throw IoError(error.code);
            }
            continue;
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
        ThrowLastError(m_fileSystem);
    }
    while (m_fileSystem.fsync(m_file.get()) != 0) {
        if (const SystemError error = m_fileSystem.lastError(); !error.interrupted) {
            throw IoError(error.code);
        }
    }
    if (const int err = m_file.close(); err != 0) {
        ThrowIoErrorFromErrno(err);
    }
    if (inPlace) {
        return;
    }
    if (m_fileSystem.rename(m_temporary.path.c_str(), m_targetPath.c_str()) != 0) {
        ThrowLastError(m_fileSystem);
    }
    m_temporary.path.clear(); // it is the target now

    // Makes the rename itself durable. The new level is already complete under its name, so a
    // folder that cannot be opened or synced is not reported as a failed save.
    m_fileSystem.syncFolder(m_folderPath.c_str());
}

} // namespace level
