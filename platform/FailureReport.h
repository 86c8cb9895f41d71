// Failures of the platform that leave the program running with something missing (a text that
// could not be drawn, the window's icon or cursor, the program's own folder): each kind is told
// once, on standard error, rather than leaving the user with no word.
#pragma once

#include <string_view>

namespace platform {

enum class PlatformFailure { TextRendering, WindowIcon, Cursor, ProgramFolder, DesktopArea };

// The title that starts every report (the application's, which the program sets at start);
// without one a report starts with what failed.
void SetFailureReportTitle(std::string_view title);

// Writes "<title>: <what>: <detail>" to standard error the first time a failure of this kind
// happens; later ones of the same kind are not written again. Returns whether it wrote.
bool ReportFailure(PlatformFailure kind, std::string_view detail);

} // namespace platform
