// The installed Windows copy's level folder: the marker beside the program, and the user's
// Documents folder through the Known Folders API.
#include "platform/InstalledFolderWindows.h"

#include <windows.h>
// After windows.h, which it needs.
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

namespace platform {

namespace {

// Lets unique_ptr free the string with CoTaskMemFree, the allocator SHGetKnownFolderPath uses for
// it.
struct TaskMemoryFree {
    void operator()(wchar_t* text) const { ::CoTaskMemFree(text); }
};

} // namespace

std::filesystem::path WindowsInstalledMarkerOf(const std::filesystem::path& programFolder) {
    return programFolder / L"installed";
}

std::optional<std::filesystem::path> DocumentsFolder() {
    wchar_t* path = nullptr;
    // The path is the caller's to free even when the call fails.
    const HRESULT result =
        ::SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &path);
    // Ownership is taken before any check, so every return below frees the string.
    const std::unique_ptr<wchar_t, TaskMemoryFree> owner(path);
    // A failed call, a null pointer and an empty path all count as no Documents folder; the
    // HRESULT is printed in hex.
    if (FAILED(result) || path == nullptr || *path == L'\0') {
        std::fprintf(stderr, "pelkar-editor: no Documents folder (SHGetKnownFolderPath: 0x%08lx)\n",
                     static_cast<unsigned long>(result));
        return std::nullopt;
    }
    return std::filesystem::path(path);
}

std::optional<std::filesystem::path>
WindowsLevelFolderLocation(Installation installation, const std::filesystem::path& programFolder,
                           const std::optional<std::filesystem::path>& documents) {
    if (installation == Installation::Unpacked)
        return programFolder;
    if (!documents || !documents->is_absolute())
        return std::nullopt;
    // Appending an empty element gives the trailing separator; lexically_normal then tidies the
    // result to documents\Pelkar Levels\.
    return (*documents / L"Pelkar Levels" / L"").lexically_normal();
}

std::filesystem::path WindowsLevelFolder(const std::filesystem::path& programFolder) {
    std::error_code error;
    // The error_code overload makes a marker that cannot be checked count as absent, so an
    // unpacked copy is assumed rather than an exception thrown.
    const Installation installation =
        std::filesystem::exists(WindowsInstalledMarkerOf(programFolder), error)
            ? Installation::Installed
            : Installation::Unpacked;
    const std::optional<std::filesystem::path> folder = WindowsLevelFolderLocation(
        installation, programFolder,
        installation == Installation::Installed ? DocumentsFolder() : std::nullopt);
    if (!folder) {
        std::fprintf(stderr, "pelkar-editor: no Documents folder to keep levels in; using the "
                             "program's folder\n");
        return programFolder;
    }
    if (installation == Installation::Installed)
        std::filesystem::create_directories(*folder, error);
    return *folder;
}

} // namespace platform
