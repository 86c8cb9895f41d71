// FileSystem is the seam between the level file code and the system calls that can fail in ways
// worth testing (a full disk, a short write, a failed fsync or rename). Each member behaves like
// the POSIX call of the same name: -1 and errno on failure. The base class makes the real calls;
// a test derives from it and overrides the one call it wants to break.
#pragma once

#include <cstddef>
#include <sys/stat.h>
#include <sys/types.h>

namespace level {

struct FileSystem {
    virtual ~FileSystem() = default;

    virtual int open(const char* path, int flags, mode_t mode);
    // Creates and opens a new file from a "...XXXXXX" template (mkostemp with O_CLOEXEC),
    // rewriting the template to the name it chose.
    virtual int createTemporary(char* pathTemplate);
    virtual ssize_t read(int descriptor, void* buffer, std::size_t size);
    virtual ssize_t write(int descriptor, const void* data, std::size_t size);
    // Cuts an open file to length bytes (ftruncate).
    virtual int truncate(int descriptor, off_t length);
    virtual int fsync(int descriptor);
    virtual int rename(const char* from, const char* to);
    // The status of the running program's own file, as stat() gives it (on Linux the file that
    // /proc/self/exe names), so that a save can tell when it would replace that file.
    virtual int programStatus(struct stat& status);
};

// The real system calls.
FileSystem& SystemFileSystem();

} // namespace level
