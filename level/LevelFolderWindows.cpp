// The folder side of level files on Windows: the list leaves out folders and files with the
// hidden or system attribute, and names are UTF-16 at the system and UTF-8 in the list.
#include "level/LevelFolder.h"

#include "level/IoError.h"
#include "level/LetterCase.h"
#include "level/WindowsSystem.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

namespace level {

namespace {

bool IsLevelFileName(std::string_view name) {
    constexpr std::string_view kExtension = ".pkr";
    return name.size() > kExtension.size() &&
           EqualIgnoringCase(name.substr(name.size() - kExtension.size()), kExtension);
}

struct SearchCloser {
    HANDLE search;
    ~SearchCloser() { ::FindClose(search); }
};

} // namespace

PackedNames ListLevelFilesPacked(const std::filesystem::path& folder) {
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
            levels.emplace_back(FoldCase(name), std::move(name));
        }
    } while (::FindNextFileW(search, &found));
    if (const DWORD error = ::GetLastError(); error != ERROR_NO_MORE_FILES) {
        throw IoError(IoCodeFromWindowsError(error));
    }
    std::ranges::sort(levels);

    PackedNames packed;
    packed.ends.reserve(levels.size());
    for (const auto& [folded, name] : levels) {
        packed.text += name;
        packed.ends.push_back(static_cast<std::uint32_t>(packed.text.size()));
    }
    return packed;
}

std::vector<std::string> ListLevelFiles(const std::filesystem::path& folder) {
    const PackedNames packed = ListLevelFilesPacked(folder);
    std::vector<std::string> names;
    names.reserve(packed.ends.size());
    std::uint32_t start = 0;
    for (const std::uint32_t end : packed.ends) {
        names.push_back(packed.text.substr(start, end - start));
        start = end;
    }
    return names;
}

void EnterFolder(const std::filesystem::path& folder) {
    if (!::SetCurrentDirectoryW(folder.c_str())) {
        ThrowLastWindowsError();
    }
}

} // namespace level
