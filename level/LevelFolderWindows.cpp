// The folder side of level files on Windows: the list leaves out folders and files with the
// hidden or system attribute, and names are UTF-16 at the system and UTF-8 in the list.
#include "level/LevelFolder.h"

#include "level/IoError.h"
#include "level/WindowsSystem.h"

#include <windows.h>

#include <algorithm>
#include <string_view>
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
    return name.size() > kExtension.size() &&
           Folded(name.substr(name.size() - kExtension.size())) == kExtension;
}

struct SearchCloser {
    HANDLE search;
    ~SearchCloser() { ::FindClose(search); }
};

} // namespace

std::vector<std::string> ListLevelFiles(const std::filesystem::path& folder) {
    constexpr DWORD kLeftOut =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    // Every name, matched here rather than by the system, which would match short 8.3 names too.
    const std::wstring pattern = (folder / L"*").wstring();
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        ThrowLastWindowsError();
    }
    const SearchCloser closer{search};
    std::vector<std::pair<std::string, std::string>> levels; // folded name, name
    do {
        if (found.dwFileAttributes & kLeftOut) {
            continue;
        }
        std::string name;
        try {
            name = Utf8(found.cFileName);
        } catch (const IoError&) {
            continue; // a name no UTF-8 can hold could not be opened again
        }
        if (IsLevelFileName(name)) {
            levels.emplace_back(Folded(name), std::move(name));
        }
    } while (::FindNextFileW(search, &found));
    if (const DWORD error = ::GetLastError(); error != ERROR_NO_MORE_FILES) {
        throw IoError(IoCodeFromWindowsError(error));
    }
    std::ranges::sort(levels);

    std::vector<std::string> names;
    names.reserve(levels.size());
    for (auto& [folded, name] : levels) {
        names.push_back(std::move(name));
    }
    return names;
}

void EnterFolder(const std::filesystem::path& folder) {
    if (!::SetCurrentDirectoryW(folder.c_str())) {
        ThrowLastWindowsError();
    }
}

} // namespace level
