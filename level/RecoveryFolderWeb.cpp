// Recovery copies in the browser: the page mounts the browser's storage (IndexedDB) at /state and
// stores it after every copy written or removed. One page runs one editor: no lock is needed.
#include "level/RecoveryCopy.h"

namespace level {

std::filesystem::path RecoveryFolder() {
    return "/state/pelkar-editor";
}

long ProcessNumber() {
    return 1;
}

EditorLock::EditorLock(const std::filesystem::path& path) : m_path(path) {}

EditorLock::~EditorLock() = default;

void EditorLock::release() {}

bool IsLockHeld(const std::filesystem::path&) {
    return false;
}

} // namespace level
