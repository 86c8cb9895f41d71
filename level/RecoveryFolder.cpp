// Where recovery copies are kept on POSIX systems, and the editor's lock through flock.
#include "level/IoError.h"
#include "level/RecoveryCopy.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace level {

// XDG_STATE_HOME counts only when it is an absolute path; with HOME unset or empty, the folder
// falls back to ".", relative to the current folder.
std::filesystem::path RecoveryFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return std::filesystem::path(state) / "pelkar-editor";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && home[0] != '\0' ? home : ".") / ".local" / "state" /
           "pelkar-editor";
}

long ProcessNumber() {
    return static_cast<long>(::getpid());
}

// The lock lasts as long as this open descriptor, and the destructor's close releases it.
// EWOULDBLOCK, meaning another process holds the lock, is reported as EACCES.
EditorLock::EditorLock(const std::filesystem::path& path) : m_path(path) {
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        ThrowIoErrorFromErrno(errno);
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(descriptor);
        ThrowIoErrorFromErrno(err == EWOULDBLOCK ? EACCES : err);
    }
    m_handle = descriptor;
}

EditorLock::~EditorLock() {
    if (m_handle >= 0)
        ::close(static_cast<int>(m_handle));
}

void EditorLock::release() {
    if (m_handle < 0)
        return;
    // Removed while still locked, so no other editor takes the name's copy meanwhile.
    ::unlink(m_path.c_str());
    ::close(static_cast<int>(m_handle));
    // Marked closed, so the destructor does not close the descriptor again.
    m_handle = -1;
}

// Opening read-only is enough for flock. Only EWOULDBLOCK counts as held; when the lock is taken
// here, the close below releases it at once.
bool IsLockHeld(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool held = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(descriptor);
    return held;
}

} // namespace level
