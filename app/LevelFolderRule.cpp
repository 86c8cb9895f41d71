// The level folder on POSIX systems: the program's folder, or for an installed copy (the install
// step's marker beside its shared data) the user's data folder as XDG_DATA_HOME or HOME gives it.
// The marker's path from the program's folder, PELKAR_MARKER_FROM_PROGRAM, comes from the
// install rules (packaging/Install.cmake), which choose both folders.
#include "app/LevelFolderRule.h"

#include "app/CommandLine.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace app {

namespace {

std::optional<std::string_view> Environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    return std::string_view(value);
}

// The user's home from the password database, for a process started without HOME.
std::optional<std::string> HomeFromPasswordDatabase() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr)
        return std::nullopt;
    return std::string(found->pw_dir);
}

} // namespace

std::filesystem::path InstalledMarkerOf(const std::filesystem::path& programFolder) {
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
    return (base / kProgramName / "levels" / "").lexically_normal();
}

std::filesystem::path LevelFolder(const std::filesystem::path& program) {
    std::error_code error;
    const Installation installation = std::filesystem::exists(InstalledMarkerOf(program), error)
                                          ? Installation::Installed
                                          : Installation::Unpacked;
    std::optional<std::string_view> home = Environment("HOME");
    std::optional<std::string> passwordHome;
    if (!home || !std::filesystem::path(*home).is_absolute()) {
        passwordHome = HomeFromPasswordDatabase();
        if (passwordHome)
            home = *passwordHome;
    }
    const std::optional<std::filesystem::path> folder =
        LevelFolderLocation(installation, program, Environment("XDG_DATA_HOME"), home);
    if (!folder) {
        std::fprintf(stderr, "%s: no home folder to keep levels in; using %s\n", kProgramName,
                     program.c_str());
        return program;
    }
    if (installation == Installation::Installed)
        std::filesystem::create_directories(*folder, error);
    return *folder;
}

} // namespace app
