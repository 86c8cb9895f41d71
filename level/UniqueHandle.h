// UniqueHandle owns one handle of the system and closes it when it goes out of scope, so that no
// failure path can leave one open. A kind says which value is no handle and how one is closed:
// FileDescriptor for a C runtime file descriptor (on Windows one that owns a file handle),
// WindowsHandle for a Windows HANDLE.
#pragma once

#include <cerrno>
#include <cstdint>
#include <unistd.h>
#include <utility>

namespace level {

template <typename Kind> class UniqueHandle {
public:
    using Value = typename Kind::Value;

    UniqueHandle() = default;
    explicit UniqueHandle(Value handle) noexcept : m_handle(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            close();
            m_handle = other.release();
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { close(); }

    Value get() const noexcept { return m_handle; }
    bool isOpen() const noexcept { return Kind::IsOpen(m_handle); }
    // Gives the handle up without closing it.
    Value release() noexcept { return std::exchange(m_handle, Kind::kNone); }

    // Closes the handle now; returns 0 or the system's error code of a failed close.
    int close() noexcept {
        const Value handle = release();
        return Kind::IsOpen(handle) ? Kind::Close(handle) : 0;
    }

private:
    Value m_handle = Kind::kNone;
};

struct FileDescriptorKind {
    using Value = int;
    static constexpr Value kNone = -1;
    static bool IsOpen(Value descriptor) noexcept { return descriptor >= 0; }
    // On Linux the descriptor is released even when close reports EINTR, so that counts as
    // success and is never retried.
    static int Close(Value descriptor) noexcept {
        return ::close(descriptor) == 0 || errno == EINTR ? 0 : errno;
    }
};
using FileDescriptor = UniqueHandle<FileDescriptorKind>;

// HANDLE is a pointer in <windows.h>; neither null nor INVALID_HANDLE_VALUE is a handle.
struct WindowsHandleKind {
    using Value = void*;
    static constexpr Value kNone = nullptr;
    static bool IsOpen(Value handle) noexcept {
        return handle != nullptr && handle != reinterpret_cast<Value>(std::intptr_t{-1});
    }
    // CloseHandle; returns 0 or the Windows error code (defined in FileSystemWindows.cpp).
    static int Close(Value handle) noexcept;
};
using WindowsHandle = UniqueHandle<WindowsHandleKind>;

} // namespace level
