#include "level/LevelFolder.h"

#include "level/IoError.h"
#include "level/LetterCase.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace level {

namespace {

bool IsLevelFileName(std::string_view name) {
    constexpr std::string_view kExtension = ".pkr";
    return !name.starts_with('.') && name.size() > kExtension.size() &&
           EqualIgnoringCase(name.substr(name.size() - kExtension.size()), kExtension);
}

} // namespace

std::vector<std::string> ListLevelFiles(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::directory_iterator entry(folder, error);
    if (error) {
        ThrowIoErrorFromErrno(error.value());
    }
    // Each name with its case-folded form, which is what the order goes by.
    std::vector<std::pair<std::string, std::string>> found;
    for (; entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        if (error) {
            ThrowIoErrorFromErrno(error.value());
        }
        std::string name = entry->path().filename().string();
        if (!IsLevelFileName(name)) {
            continue;
        }
        // status() follows links; a dangling link reports an error and is left out.
        std::error_code statusError;
        if (!std::filesystem::is_regular_file(entry->status(statusError))) {
            continue;
        }
        found.emplace_back(FoldCase(name), std::move(name));
    }
    if (error) {
        ThrowIoErrorFromErrno(error.value());
    }
    std::ranges::sort(found);

    std::vector<std::string> names;
    names.reserve(found.size());
    for (auto& [folded, name] : found) {
        names.push_back(std::move(name));
    }
    return names;
}

void EnterFolder(const std::filesystem::path& folder) {
    if (::chdir(folder.c_str()) != 0) {
        ThrowIoErrorFromErrno(errno);
    }
}

} // namespace level
