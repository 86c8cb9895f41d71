#include "level/LevelFolder.h"

#include "level/IoError.h"
#include "level/LevelList.h"

#include <cerrno>
#include <dirent.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace level {

namespace {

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

} // namespace

PackedNames ListLevelFilesPacked(const std::filesystem::path& folder) {
    std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(folder.c_str()));
    if (!directory)
        ThrowIoErrorFromErrno(errno);
    LevelNameList levels;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(directory.get());
        if (!entry) {
            if (errno != 0)
                ThrowIoErrorFromErrno(errno);
            break;
        }
        // Names starting with "." are hidden.
        const std::string_view name(entry->d_name);
        if (name.starts_with('.') || !IsLevelFileName(name) ||
            !IsRegularFile(::dirfd(directory.get()), *entry))
            continue;
        levels.add(name);
    }
    return levels.sorted();
}

void EnterFolder(const std::filesystem::path& folder) {
    if (::chdir(folder.c_str()) != 0) {
        ThrowIoErrorFromErrno(errno);
    }
}

} // namespace level
