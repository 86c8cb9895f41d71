// The program folder on Windows: the folder of the running .exe (GetModuleFileNameW). An
// unpacked copy keeps its levels in that folder too, an installed one in the user's Documents
// (platform/InstalledFolderWindows.h).
#include "platform/ProgramFolder.h"

#include "platform/FailureReport.h"
#include "platform/InstalledFolderWindows.h"

#include <windows.h>

#include <string>

namespace platform {

std::filesystem::path ProgramFolder() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            ReportFailure(PlatformFailure::ProgramFolder, "GetModuleFileNameW failed with error " +
                                                              std::to_string(::GetLastError()));
            std::error_code error;
            return std::filesystem::current_path(error);
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer).parent_path() / "";
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::filesystem::path LevelFolder() {
    return WindowsLevelFolder(ProgramFolder());
}

} // namespace platform
