// The folder side of level files on Windows: the list leaves out folders and files with the
// hidden or system attribute, and names are UTF-16 at the system and UTF-8 in the list.
#include "level/LevelFolder.h"

#include "level/IoError.h"
#include "level/LevelList.h"
#include "level/WindowsSystem.h"

#include <windows.h>

#include <string_view>

namespace level {

namespace {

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
    LevelNameList levels;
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
            levels.add(name);
        }
    } while (::FindNextFileW(search, &found));
    if (const DWORD error = ::GetLastError(); error != ERROR_NO_MORE_FILES) {
        throw IoError(IoCodeFromWindowsError(error));
    }
    return levels.sorted();
}

void EnterFolder(const std::filesystem::path& folder) {
    if (!::SetCurrentDirectoryW(folder.c_str())) {
        ThrowLastWindowsError();
    }
}

} // namespace level
