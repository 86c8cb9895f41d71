/*
 * Finds the folder of the running program's file, or uses the current folder when the system
 * cannot name the program.
 */
#include "app/ProgramFolder.h"

#include "level/FileSystem.h"
#include "level/IoError.h"
#include "level/PathName.h"
#include "platform/FailureReport.h"

#include <string>
#include <system_error>

namespace app {

std::filesystem::path ProgramFolder() {
    level::FileSystem& fileSystem = level::SystemFileSystem();
    std::string program;
    if (fileSystem.programPath(program) != 0) {
        platform::ReportFailure(platform::PlatformFailure::ProgramFolder,
                                level::IoError::MessageFor(fileSystem.lastError().code));
        std::error_code error;
        return std::filesystem::current_path(error);
    }
    // Appending an empty name keeps the trailing separator: "/opt/pelkar/editor" gives
    // "/opt/pelkar/".
    return level::PathOfName(program).parent_path() / "";
}

} // namespace app
