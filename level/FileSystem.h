// FileSystem is the seam between the level file code and the system: the algorithms (LoadLevel,
// SaveFile, ReadWholeFile, the folder listing) are written once and make every system call
// through it, and each system's calls sit in one file (FileSystem.cpp for POSIX,
// FileSystemWindows.cpp for Windows). A member fails as its POSIX namesake does, with -1 (or a
// negative count), and leaves the failure for lastError(): errno on POSIX, GetLastError() on
// Windows. A test derives from the seam and overrides the one call it wants to break. Paths are
// UTF-8; descriptors are C runtime descriptors, which FileDescriptor closes. On Windows a status
// is what stat would say: a file on a disk is regular, with write bits unless it is read-only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace level {

// What a failed call left behind.
struct SystemError {
    int code = 0;                 // the I/O error code the user is shown for it (IoError)
    bool interrupted = false;     // a signal stopped the call: it is made again (POSIX only)
    bool creationRefused = false; // the folder takes no new file there (no permission, a
                                  // read-only medium, on Windows a name too long for it)
};

// How an existing file is opened; never blocking on a pipe or device, never as a terminal.
enum class Access { Read, ReadWrite, Write };

// What a folder listing hands its entries to.
struct FolderVisitor {
    virtual ~FolderVisitor() = default;
    // Asked first, for every entry that is not hidden, before anything else is looked up.
    virtual bool wanted(std::string_view name) = 0;
    // A wanted entry that is a regular file (symbolic links followed).
    virtual void add(std::string_view name) = 0;
};

struct FileSystem {
    virtual ~FileSystem() = default;

    virtual int open(const char* path, Access access);
    // Creates and opens a new file from a "...XXXXXX" template, rewriting the template to the
    // name it chose.
    virtual int createTemporary(char* pathTemplate);
    virtual ssize_t read(int descriptor, void* buffer, std::size_t size);
    virtual ssize_t write(int descriptor, const void* data, std::size_t size);
    // Cuts an open file to length bytes (ftruncate).
    virtual int truncate(int descriptor, off_t length);
    virtual int fsync(int descriptor);
    // Puts a file in another's place, keeping the replaced file's attributes on Windows.
    virtual int rename(const char* from, const char* to);
    virtual int remove(const char* path);
    // The status of an open file (fstat).
    virtual int fileStatus(int descriptor, struct stat& status);

    // The file a save under path replaces: symbolic links followed from path, which is
    // rewritten to the end of the chain; that end need not exist (exists is then false).
    virtual int saveTarget(std::string& path, struct stat& status, bool& exists);
    // Whether the process may write the existing file at path (0), as the system decides it.
    virtual int mayWrite(const char* path);
    // Gives a new file the permission bits of the file it will replace (and, as far as the
    // system allows, its owner), or for no such file the bits a newly created file gets.
    virtual int keepPermissions(int descriptor, const struct stat* replaced);
    // Makes a rename in folder durable. Nothing is reported: the rename has already happened.
    virtual void syncFolder(const char* folder);

    // The running program's own file: its path, its status, and whether a file is that one.
    virtual int programPath(std::string& path);
    virtual int programStatus(struct stat& status);
    virtual bool isRunningProgram(const std::string& path, const struct stat& status);

    // Hands the folder's entries to the visitor, leaving out hidden ones (on POSIX names
    // starting with "."; on Windows those with the hidden or system attribute).
    virtual int listFolder(const std::filesystem::path& folder, FolderVisitor& visitor);
    // Makes folder the current folder.
    virtual int enterFolder(const std::filesystem::path& folder);

    // The failure of the call that failed last.
    virtual SystemError lastError();
};

// The characters that end a path's folder part: "/" on POSIX, "/" and "\" on Windows.
extern const std::string_view kFolderSeparators;

// The real system calls.
FileSystem& SystemFileSystem();

} // namespace level
