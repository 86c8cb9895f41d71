/*
 * POSIX side of batch syncing: SyncFileSystemOf opens the folder itself and calls syncfs on it,
 * which flushes the whole file system that holds it, and AllowOpenFiles raises the soft open-file
 * limit for a batch.
 */
#include "tool/BatchSync.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tool {

bool CanSyncFileSystems() {
    return true;
}

bool SyncFileSystemOf(const std::string& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = ::syncfs(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

void AllowOpenFiles(std::size_t count) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    // For example, a count of 1000 asks for 1064; the soft limit is raised only when finite and
    // below that, up to a finite hard limit, and a failed setrlimit changes nothing.
    const rlim_t wanted = static_cast<rlim_t>(count) + 64; // the program's own and the streams
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        limit.rlim_cur =
            limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace tool
