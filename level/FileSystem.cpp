// The POSIX system calls behind the FileSystem seam.
#include "level/FileSystem.h"

#include "level/IoError.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace level {

const std::string_view kFolderSeparators = "/";

namespace {

// The link the kernel keeps to the running program's file, even once that file is replaced.
constexpr char kProgramLink[] = "/proc/self/exe";

// As many links as the kernel follows before it reports ELOOP.
constexpr int kMaxSymbolicLinks = 40;

constexpr int kOpenFlags[] = {O_RDONLY, O_RDWR, O_WRONLY};

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

// Whether the entry is a regular file, symbolic links followed. The type comes from the
// directory read itself; only an entry whose type it does not tell, or a link, costs a stat.
// A dangling link is no regular file.
bool IsRegularFile(int folder, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK)
        return entry.d_type == DT_REG;
    struct stat status {};
    return ::fstatat(folder, entry.d_name, &status, 0) == 0 && S_ISREG(status.st_mode);
}

// The text of a symbolic link, relative to the folder that holds the link if it is relative.
int LinkTarget(std::string& path) {
    std::array<char, PATH_MAX> buffer;
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0)
        return -1;
    if (static_cast<std::size_t>(length) == buffer.size()) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::string target(buffer.data(), static_cast<std::size_t>(length));
    path = target.starts_with('/') ? target : path.substr(0, path.rfind('/') + 1) + target;
    return 0;
}

// The process's file creation mask. umask() can only be read by setting it; the program has
// one thread that saves.
mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

int FileSystem::open(const char* path, Access access) {
    return ::open(path, kOpenFlags[static_cast<int>(access)] | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

int FileSystem::createTemporary(char* pathTemplate) {
    return ::mkostemp(pathTemplate, O_CLOEXEC);
}

ssize_t FileSystem::read(int descriptor, void* buffer, std::size_t size) {
    return ::read(descriptor, buffer, size);
}

ssize_t FileSystem::write(int descriptor, const void* data, std::size_t size) {
    return ::write(descriptor, data, size);
}

int FileSystem::truncate(int descriptor, off_t length) {
    return ::ftruncate(descriptor, length);
}

int FileSystem::fsync(int descriptor) {
    return ::fsync(descriptor);
}

int FileSystem::rename(const char* from, const char* to) {
    return ::rename(from, to);
}

int FileSystem::remove(const char* path) {
    return ::unlink(path);
}

int FileSystem::fileStatus(int descriptor, struct stat& status) {
    return ::fstat(descriptor, &status);
}

int FileSystem::saveTarget(std::string& path, struct stat& status, bool& exists) {
    for (int links = 0; links <= kMaxSymbolicLinks; ++links) {
        if (::lstat(path.c_str(), &status) != 0) {
            exists = false;
            return errno == ENOENT ? 0 : -1;
        }
        if (!S_ISLNK(status.st_mode)) {
            exists = true;
            return 0;
        }
        if (LinkTarget(path) != 0)
            return -1;
    }
    errno = ELOOP;
    return -1;
}

int FileSystem::mayWrite(const char* path) {
    return ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS);
}

int FileSystem::keepPermissions(int descriptor, const struct stat* replaced) {
    if (!replaced)
        // The owner always reads and writes the level it saved, whatever the mask takes away
        // (a mask of 0777, as some runtimes start programs with, would leave mode 000).
        return ::fchmod(descriptor, (0666 & ~CurrentUmask()) | 0600);
    if (replaced->st_uid != ::geteuid() || replaced->st_gid != ::getegid()) {
        // Only the superuser can give the file away; anyone else keeps the new owner.
        [[maybe_unused]] const int ignored =
            ::fchown(descriptor, replaced->st_uid, replaced->st_gid);
    }
    return ::fchmod(descriptor, replaced->st_mode & 07777);
}

void FileSystem::syncFolder(const char* folder) {
    const int descriptor = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        fsync(descriptor);
        ::close(descriptor);
    }
}

int FileSystem::programPath(std::string& path) {
    std::error_code error;
    path = std::filesystem::read_symlink(kProgramLink, error).string();
    if (error) {
        errno = error.value();
        return -1;
    }
    return 0;
}

int FileSystem::programStatus(struct stat& status) {
    return ::stat(kProgramLink, &status);
}

// Where the program's file cannot be looked at (no /proc), no file is taken for it.
bool FileSystem::isRunningProgram(const std::string&, const struct stat& status) {
    struct stat program {};
    return programStatus(program) == 0 && program.st_dev == status.st_dev &&
           program.st_ino == status.st_ino;
}

int FileSystem::listFolder(const std::filesystem::path& folder, FolderVisitor& visitor) {
    std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(folder.c_str()));
    if (!directory)
        return -1;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(directory.get());
        if (!entry) {
            const int err = errno;
            directory.reset();
            errno = err;
            return err == 0 ? 0 : -1;
        }
        const std::string_view name(entry->d_name);
        if (name.starts_with('.') || !visitor.wanted(name) ||
            !IsRegularFile(::dirfd(directory.get()), *entry))
            continue;
        visitor.add(name);
    }
}

int FileSystem::enterFolder(const std::filesystem::path& folder) {
    return ::chdir(folder.c_str());
}

SystemError FileSystem::lastError() {
    const int err = errno;
    return {IoCodeFromErrno(err), err == EINTR, err == EACCES || err == EPERM || err == EROFS};
}

FileSystem& SystemFileSystem() {
    static FileSystem system;
    return system;
}

} // namespace level
