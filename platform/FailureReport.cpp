/*
 * Reports each platform failure kind at most once on standard error, prefixed with the title set
 * at start. A fixed table gives each kind its sentence, and one atomic flag per row records
 * whether that kind was already told.
 */
#include "platform/FailureReport.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <string>

namespace platform {

namespace {

struct FailureRow {
    PlatformFailure kind;
    const char* what;
};

constexpr auto kFailures = std::to_array<FailureRow>({
    {PlatformFailure::TextRendering, "Text cannot be drawn"},
    {PlatformFailure::WindowIcon, "The window icon cannot be set"},
    {PlatformFailure::Cursor, "The cursor cannot be set"},
    {PlatformFailure::ProgramFolder,
     "The program's folder cannot be found; the current folder stands in for it"},
    {PlatformFailure::DesktopArea,
     "The desktop's size cannot be read; the window opens at 800x600"},
});

// Set once at start, before anything can fail.
std::string& ReportTitle() {
    static std::string title;
    return title;
}

} // namespace

void SetFailureReportTitle(std::string_view title) {
    ReportTitle() = std::string(title) + ": ";
}

bool ReportFailure(PlatformFailure kind, std::string_view detail) {
    // exchange(true) reads and sets the flag in one step, so two threads failing at once still
    // write only one report.
    static std::array<std::atomic<bool>, kFailures.size()> reported{};
    for (std::size_t index = 0; index < kFailures.size(); ++index) {
        if (kFailures[index].kind != kind || reported[index].exchange(true))
            continue;
        // %.*s takes the detail's length explicitly, since a string_view need not end in a null
        // character.
        std::fprintf(stderr, "%s%s: %.*s\n", ReportTitle().c_str(), kFailures[index].what,
                     static_cast<int>(detail.size()), detail.data());
        return true;
    }
    return false;
}

} // namespace platform
