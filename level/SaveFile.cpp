#include "level/SaveFile.h"

#include "level/IoError.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace level {

namespace {

// As many links as the kernel follows before it reports ELOOP.
constexpr int kMaxSymbolicLinks = 40;

[[noreturn]] void ThrowErrno(int err) {
    throw IoError(IoCodeFromErrno(err));
}

// The folder part of a path including its last '/', or "" for a bare name.
std::string FolderPart(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string LinkTarget(const std::string& linkPath) {
    std::array<char, PATH_MAX> buffer;
    const ssize_t length = ::readlink(linkPath.c_str(), buffer.data(), buffer.size());
    if (length < 0) {
        ThrowErrno(errno);
    }
    if (static_cast<std::size_t>(length) == buffer.size()) {
        ThrowErrno(ENAMETOOLONG);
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
            ThrowErrno(errno);
        }
        if (!S_ISLNK(target.status.st_mode)) {
            target.exists = true;
            return target;
        }
        path = LinkTarget(path);
    }
    ThrowErrno(ELOOP);
}

// The process's file creation mask, so that a new level gets the mode that open(O_CREAT, 0666)
// would give it. umask() can only be read by setting it; the program has one thread.
mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

constexpr std::size_t kTemporarySuffixLength = 6; // the XXXXXX that mkstemp replaces

// Whether `entry` is a temporary file of an earlier save of `name`: ".<name>.XXXXXX" with six
// letters or digits, as mkstemp makes them.
bool IsTemporaryOf(const std::string& entry, const std::string& name) {
    const std::string prefix = "." + name + ".";
    if (entry.size() != prefix.size() + kTemporarySuffixLength || !entry.starts_with(prefix))
        return false;
    for (std::size_t index = prefix.size(); index < entry.size(); ++index)
        if (!std::isalnum(static_cast<unsigned char>(entry[index])))
            return false;
    return true;
}

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

// A save that was killed half-way leaves its temporary file behind; the next save of the same
// level that succeeds removes every such file. Best effort: a file that cannot be removed stays.
void RemoveStaleTemporaries(const std::string& folderPath, const std::string& name) {
    const std::unique_ptr<DIR, FolderCloser> folder(::opendir(folderPath.c_str()));
    if (!folder)
        return;
    while (const dirent* entry = ::readdir(folder.get())) {
        if (!IsTemporaryOf(entry->d_name, name))
            continue;
        struct stat status {};
        if (::fstatat(::dirfd(folder.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode))
            ::unlinkat(::dirfd(folder.get()), entry->d_name, 0);
    }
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
        // Refused before anything is opened: opening a pipe or a device could block or have
        // effects of its own. Permission bits that grant write to no one make the file
        // read-only for the superuser too; access() answers for everyone else.
        if (!S_ISREG(target.status.st_mode) || (target.status.st_mode & 0222) == 0) {
            throw IoError(kFileAccessDenied);
        }
        if (::faccessat(AT_FDCWD, m_targetPath.c_str(), W_OK, AT_EACCESS) != 0) {
            ThrowErrno(errno);
        }
    }

    const std::string folder = FolderPart(m_targetPath);
    const std::string name = m_targetPath.substr(folder.size());
    if (name.empty()) {
        throw IoError(kInvalidFilename); // "something/" names a folder, not a file
    }
    m_folderPath = folder.empty() ? "." : folder;
    m_name = name;

    std::string pathTemplate = folder + "." + name + ".XXXXXX";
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
            ThrowErrno(errno);
        }
        return;
    }

    // No file can be made beside the target (a folder the user may not write to, or a name so
    // long that the temporary name does not fit): rewrite the target itself.
    const int err = errno;
    if (err != EACCES && err != EPERM && err != ENAMETOOLONG) {
        ThrowErrno(err);
    }
    m_file = FileDescriptor(
        m_fileSystem.open(m_targetPath.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
    if (!m_file.isOpen()) {
        ThrowErrno(errno);
    }
}

void SaveFile::write(std::span<const unsigned char> data) {
    while (!data.empty()) {
        const ssize_t written = m_fileSystem.write(m_file.get(), data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowErrno(errno);
        }
        if (written == 0) {
            throw IoError(kDiskFull);
        }
        data = data.subspan(static_cast<std::size_t>(written));
    }
}

void SaveFile::commit() {
    while (m_fileSystem.fsync(m_file.get()) != 0) {
        if (errno != EINTR) {
            ThrowErrno(errno);
        }
    }
    if (const int err = m_file.close(); err != 0) {
        ThrowErrno(err);
    }
    if (m_temporary.path.empty()) {
        return; // written in place
    }
    if (m_fileSystem.rename(m_temporary.path.c_str(), m_targetPath.c_str()) != 0) {
        ThrowErrno(errno);
    }
    m_temporary.path.clear(); // it is the target now
    RemoveStaleTemporaries(m_folderPath, m_name);

    // Makes the rename itself durable. The new level is already complete under its name, so a
    // folder that cannot be opened or synced is not reported as a failed save.
    const FileDescriptor folder(
        m_fileSystem.open(m_folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (folder.isOpen()) {
        m_fileSystem.fsync(folder.get());
    }
}

} // namespace level
