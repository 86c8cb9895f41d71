/*
 * Finds where the program runs from on Linux and where its levels live. ProgramFolder reads the
 * executable's path through /proc/self/exe. LevelFolder looks for the install marker relative to
 * that folder, fills in a missing or relative HOME from the password database, and passes the
 * environment to LevelFolderLocation, which only computes a path. LevelFolder creates the folder
 * only for an installed copy.
 */
#include "platform/ProgramFolder.h"

#include "platform/FailureReport.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#ifndef PELKAR_MARKER_FROM_PROGRAM
// Relative to the program folder; a build can define another path.
#define PELKAR_MARKER_FROM_PROGRAM "../share/pelkar-editor/installed"
#endif

namespace platform {

namespace {

// Keeps an unset variable (nullopt) apart from an empty one, which LevelFolderLocation then
// rejects as not absolute.
std::optional<std::string_view> Environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    return std::string_view(value);
}

// The user's home from the password database, for a process started without HOME.
std::optional<std::string> HomeFromPasswordDatabase() {
    // sysconf can return -1 when there is no fixed limit, so 16384 bytes are used then.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A lookup error, no entry for this user, or an entry without a home folder all give nullopt.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr)
        return std::nullopt;
    return std::string(found->pw_dir);
}

} // namespace

std::filesystem::path ProgramFolder() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        ReportFailure(PlatformFailure::ProgramFolder, error.message());
        // Falls back to the working directory; if that also fails, this overload returns an empty
        // path.
        return std::filesystem::current_path(error);
    }
    // Appending an empty name adds the trailing separator: /opt/x/bin/editor becomes /opt/x/bin/.
    return executable.parent_path() / "";
}

std::filesystem::path InstalledMarkerOf(const std::filesystem::path& programFolder) {
    // lexically_normal folds the .. away without touching the disk: /usr/bin/ gives
    // /usr/share/pelkar-editor/installed.
    return (programFolder / PELKAR_MARKER_FROM_PROGRAM).lexically_normal();
}

std::optional<std::filesystem::path> LevelFolderLocation(Installation installation,
                                                         const std::filesystem::path& programFolder,
                                                         std::optional<std::string_view> dataHome,
                                                         std::optional<std::string_view> home) {
    if (installation == Installation::Unpacked)
        return programFolder;
    std::filesystem::path base;
    if (dataHome && std::filesystem::path(*dataHome).is_absolute())
        base = std::filesystem::path(*dataHome);
    else if (home && std::filesystem::path(*home).is_absolute())
        base = std::filesystem::path(*home) / ".local" / "share";
    else
        return std::nullopt;
    return (base / "pelkar-editor" / "levels" / "").lexically_normal();
}

std::filesystem::path LevelFolder() {
    const std::filesystem::path program = ProgramFolder();
    std::error_code error;
    // When the check itself fails, this overload of exists returns false, so the copy counts as
    // unpacked.
    const Installation installation = std::filesystem::exists(InstalledMarkerOf(program), error)
                                          ? Installation::Installed
                                          : Installation::Unpacked;
    std::optional<std::string_view> home = Environment("HOME");
    // Declared outside the if because home may end up viewing this string, which must outlive that
    // view.
    std::optional<std::string> passwordHome;
    if (!home || !std::filesystem::path(*home).is_absolute()) {
        passwordHome = HomeFromPasswordDatabase();
        if (passwordHome)
            home = *passwordHome;
    }
    const std::optional<std::filesystem::path> folder =
        LevelFolderLocation(installation, program, Environment("XDG_DATA_HOME"), home);
    if (!folder) {
        std::fprintf(stderr, "pelkar-editor: no home folder to keep levels in; using %s\n",
                     program.c_str());
        return program;
    }
    if (installation == Installation::Installed)
        std::filesystem::create_directories(*folder, error);
    return *folder;
}

} // namespace platform
