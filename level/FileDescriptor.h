// FileDescriptor owns one open C runtime file descriptor (on Windows one that owns a file handle)
// and closes it when it goes out of scope, so that no failure path can leave a file open.
#pragma once

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace level {

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int descriptor) noexcept : m_descriptor(descriptor) {}
    FileDescriptor(FileDescriptor&& other) noexcept
        : m_descriptor(std::exchange(other.m_descriptor, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            close();
            m_descriptor = std::exchange(other.m_descriptor, -1);
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { close(); }

    int get() const noexcept { return m_descriptor; }
    bool isOpen() const noexcept { return m_descriptor >= 0; }

    // Closes the descriptor now; returns 0 or the errno of a failed close. On Linux the
    // descriptor is released even when close reports EINTR, so that counts as success and is
    // never retried.
    int close() noexcept {
        if (m_descriptor < 0) {
            return 0;
        }
        const int result = ::close(std::exchange(m_descriptor, -1));
        return result == 0 || errno == EINTR ? 0 : errno;
    }

private:
    int m_descriptor = -1;
};

} // namespace level
