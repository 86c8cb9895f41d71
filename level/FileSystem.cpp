// The POSIX system calls behind the FileSystem seam.
#include "level/FileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace level {

int FileSystem::open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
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

int FileSystem::programStatus(struct stat& status) {
    return ::stat("/proc/self/exe", &status);
}

FileSystem& SystemFileSystem() {
    static FileSystem system;
    return system;
}

} // namespace level
