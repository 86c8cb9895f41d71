#include "level/SaveFile.h"

#include "level/FileRules.h"
#include "level/IoError.h"

#include <array>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace level {

namespace {

// As many links as the kernel follows before it reports ELOOP.
constexpr int kMaxSymbolicLinks = 40;

// The folder part of a path including its last '/', or "" for a bare name.
std::string FolderPart(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string LinkTarget(const std::string& linkPath) {
    std::array<char, PATH_MAX> buffer;
    const ssize_t length = ::readlink(linkPath.c_str(), buffer.data(), buffer.size());
    if (length < 0) {
        ThrowIoErrorFromErrno(errno);
    }
    if (static_cast<std::size_t>(length) == buffer.size()) {
        ThrowIoErrorFromErrno(ENAMETOOLONG);
    }
    std::string target(buffer.data(), static_cast<std::size_t>(length));
    // A relative link is relative to the folder that holds the link.
    return target.starts_with('/') ? target : FolderPart(linkPath) + target;
}

struct Target {
    std::string path;
    bool exists = false;
    struct stat status {};
};

// Follows symbolic links from the given name to the file that a save must replace. The end of
// the chain need not exist yet: saving through a dangling link creates the file it names.
Target ResolveTarget(std::string path) {
    for (int links = 0; links <= kMaxSymbolicLinks; ++links) {
        Target target{path};
        if (::lstat(path.c_str(), &target.status) != 0) {
            if (errno == ENOENT) {
                return target;
            }
            ThrowIoErrorFromErrno(errno);
        }
        if (!S_ISLNK(target.status.st_mode)) {
            target.exists = true;
            return target;
        }
        path = LinkTarget(path);
    }
    ThrowIoErrorFromErrno(ELOOP);
}

// The process's file creation mask, so that a new level gets the mode that open(O_CREAT, 0666)
// would give it. umask() can only be read by setting it; the program has one thread.
mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Whether a file is the running program's own. Where the program's file cannot be looked at
// (no /proc), no file is taken for it.
bool IsRunningProgram(const struct stat& file, FileSystem& fileSystem) {
    struct stat program {};
    return fileSystem.programStatus(program) == 0 && program.st_dev == file.st_dev &&
           program.st_ino == file.st_ino;
}

} // namespace

SaveFile::TemporaryFile::~TemporaryFile() {
    if (!path.empty()) {
        ::unlink(path.c_str());
    }
}

SaveFile::SaveFile(const std::string& fileName, FileSystem& fileSystem) : m_fileSystem(fileSystem) {
    if (fileName.empty()) {
        throw IoError(kInvalidFilename);
    }
    const Target target = ResolveTarget(fileName);
    m_targetPath = target.path;
    if (target.exists) {
        RequireWritableRegularFile(target.status);
        // Replacing it would leave the program running from a file that is gone; a write in
        // place would be refused (text file busy).
        if (IsRunningProgram(target.status, m_fileSystem)) {
            throw IoError(kFileAccessDenied);
        }
        if (::faccessat(AT_FDCWD, m_targetPath.c_str(), W_OK, AT_EACCESS) != 0) {
            ThrowIoErrorFromErrno(errno);
        }
    }

    const std::string folder = FolderPart(m_targetPath);
    const std::string name = m_targetPath.substr(folder.size());
    if (name.empty()) {
        throw IoError(kInvalidFilename); // "something/" names a folder, not a file
    }
    m_folderPath = folder.empty() ? "." : folder;

    std::string pathTemplate = folder + std::string(kTemporaryNamePrefix) + "XXXXXX";
    const int descriptor = m_fileSystem.createTemporary(pathTemplate.data());
    if (descriptor >= 0) {
        m_file = FileDescriptor(descriptor);
        m_temporary.path = pathTemplate;
        mode_t mode = 0;
        if (!target.exists) {
            mode = 0666 & ~CurrentUmask();
        } else {
            mode = target.status.st_mode & 07777;
            if (target.status.st_uid != ::geteuid() || target.status.st_gid != ::getegid()) {
                // Only the superuser can give the file away; anyone else keeps the new owner.
                [[maybe_unused]] const int ignored =
                    ::fchown(descriptor, target.status.st_uid, target.status.st_gid);
            }
        }
        if (::fchmod(descriptor, mode) != 0) {
            ThrowIoErrorFromErrno(errno);
        }
        return;
    }

    // No new file can be made in the target's folder (the user may write the level but not the
    // folder): the level itself is written over. A level that does not exist yet cannot be made
    // there either. Any other failure (no room, no inodes, a path too long) fails the save.
    const int err = errno;
    if (!target.exists || (err != EACCES && err != EPERM && err != EROFS)) {
        ThrowIoErrorFromErrno(err);
    }
    // Not truncated on opening: commit() cuts the file to the written length only after the new
    // data is in it, so that a save stopped half-way never leaves an empty file.
    m_file = FileDescriptor(
        m_fileSystem.open(m_targetPath.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0));
    if (!m_file.isOpen()) {
        ThrowIoErrorFromErrno(errno);
    }
}

void SaveFile::write(std::span<const unsigned char> data) {
    while (!data.empty()) {
        const ssize_t written = m_fileSystem.write(m_file.get(), data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowIoErrorFromErrno(errno);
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
        ThrowIoErrorFromErrno(errno);
    }
    while (m_fileSystem.fsync(m_file.get()) != 0) {
        if (errno != EINTR) {
            ThrowIoErrorFromErrno(errno);
        }
    }
    if (const int err = m_file.close(); err != 0) {
        ThrowIoErrorFromErrno(err);
    }
    if (inPlace) {
        return;
    }
    if (m_fileSystem.rename(m_temporary.path.c_str(), m_targetPath.c_str()) != 0) {
        ThrowIoErrorFromErrno(errno);
    }
    m_temporary.path.clear(); // it is the target now

    // Makes the rename itself durable. The new level is already complete under its name, so a
    // folder that cannot be opened or synced is not reported as a failed save.
    const FileDescriptor folder(
        m_fileSystem.open(m_folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (folder.isOpen()) {
        m_fileSystem.fsync(folder.get());
    }
}

} // namespace level
