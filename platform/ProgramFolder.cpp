#include "platform/ProgramFolder.h"

#include "platform/FailureReport.h"

#include <system_error>

namespace platform {

std::filesystem::path ProgramFolder() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        ReportFailure(PlatformFailure::ProgramFolder, error.message());
        return std::filesystem::current_path(error);
    }
    return executable.parent_path() / "";
}

} // namespace platform
