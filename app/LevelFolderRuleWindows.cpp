// The level folder on Windows. An unpacked copy keeps its levels in the program's folder. The
// installer writes the marker file "installed" beside pelkar-editor.exe (nothing else of the
// install lies outside the program's folder); a copy with the marker keeps its levels in the
// user's Documents folder as the Known Folders API names it (so a Documents folder moved
// elsewhere counts), under "Pelkar Levels". Paths are UTF-16 inside std::filesystem::path.
#include "app/LevelFolderRule.h"

#include <windows.h>
// After windows.h, which it needs.
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdio>
#include <memory>
#include <system_error>

namespace app {

namespace {

struct TaskMemoryFree {
    void operator()(wchar_t* text) const { ::CoTaskMemFree(text); }
};

// The user's Documents folder, without a trailing separator; nullopt when the system names none.
std::optional<std::filesystem::path> DocumentsFolder() {
    wchar_t* path = nullptr;
    // The path is the caller's to free even when the call fails.
    const HRESULT result =
        ::SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &path);
    const std::unique_ptr<wchar_t, TaskMemoryFree> owner(path);
    if (FAILED(result) || path == nullptr || *path == L'\0') {
        std::fprintf(stderr, "pelkar-editor: no Documents folder (SHGetKnownFolderPath: 0x%08lx)\n",
                     static_cast<unsigned long>(result));
        return std::nullopt;
    }
    return std::filesystem::path(path);
}

// Where levels live, ending in a folder separator. Unpacked: the program folder. Installed:
// documents\Pelkar Levels\, or nullopt when there is no Documents folder or it is not absolute.
std::optional<std::filesystem::path>
WindowsLevelFolderLocation(Installation installation, const std::filesystem::path& programFolder,
                           const std::optional<std::filesystem::path>& documents) {
    if (installation == Installation::Unpacked)
        return programFolder;
    if (!documents || !documents->is_absolute())
        return std::nullopt;
    return (*documents / L"Pelkar Levels" / L"").lexically_normal();
}

} // namespace

std::filesystem::path InstalledMarkerOf(const std::filesystem::path& programFolder) {
    return programFolder / L"installed";
}

std::filesystem::path LevelFolder(const std::filesystem::path& programFolder) {
    std::error_code error;
    const Installation installation =
        std::filesystem::exists(InstalledMarkerOf(programFolder), error) ? Installation::Installed
                                                                         : Installation::Unpacked;
    const std::optional<std::filesystem::path> folder = WindowsLevelFolderLocation(
        installation, programFolder,
        installation == Installation::Installed ? DocumentsFolder() : std::nullopt);
    if (!folder) {
        std::fprintf(stderr, "pelkar-editor: no Documents folder to keep levels in; using the "
                             "program's folder\n");
        return programFolder;
    }
    // A failure to create it shows up when the file list is first read.
    if (installation == Installation::Installed)
        std::filesystem::create_directories(*folder, error);
    return *folder;
}

} // namespace app
