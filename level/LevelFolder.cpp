#include "level/LevelFolder.h"

#include "level/IoError.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace level {

namespace {

char FoldCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Folded(std::string_view text) {
    std::string folded(text);
    std::ranges::transform(folded, folded.begin(), FoldCase);
    return folded;
}

bool IsLevelFileName(std::string_view name) {
    constexpr std::string_view kExtension = ".pkr";
    return !name.starts_with('.') && name.size() > kExtension.size() &&
           Folded(name.substr(name.size() - kExtension.size())) == kExtension;
}

[[noreturn]] void ThrowFor(const std::error_code& error) {
    throw IoError(IoCodeFromErrno(error.value()));
}

} // namespace

std::vector<std::string> ListLevelFiles(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::directory_iterator entry(folder, error);
    if (error) {
        ThrowFor(error);
    }
    // Each name with its case-folded form, which is what the order goes by.
    std::vector<std::pair<std::string, std::string>> found;
    for (; entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        if (error) {
            ThrowFor(error);
        }
        std::string name = entry->path().filename().string();
        if (!IsLevelFileName(name)) {
            continue;
        }
        // The type comes from the directory read itself; only an entry whose type it does not
        // tell, or a symbolic link (followed), costs a stat. A dangling link reports an error
        // and is left out.
        std::error_code statusError;
        if (!entry->is_regular_file(statusError)) {
            continue;
        }
        found.emplace_back(Folded(name), std::move(name));
    }
    if (error) {
        ThrowFor(error);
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
        throw IoError(IoCodeFromErrno(errno));
    }
}

} // namespace level
