#include "platform/FailureReport.h"

#include <array>
#include <atomic>
#include <cstdio>

namespace platform {

namespace {

struct FailureRow {
    PlatformFailure kind;
    const char* what;
};

constexpr std::array<FailureRow, 5> kFailures{{
    {PlatformFailure::TextRendering, "Text cannot be drawn"},
    {PlatformFailure::WindowIcon, "The window icon cannot be set"},
    {PlatformFailure::Cursor, "The cursor cannot be set"},
    {PlatformFailure::ProgramFolder,
     "The program's folder cannot be found; levels are listed from the current folder"},
    {PlatformFailure::DesktopArea,
     "The desktop's size cannot be read; the window opens at 800x600"},
}};

} // namespace

bool ReportFailure(PlatformFailure kind, std::string_view detail) {
    static std::array<std::atomic<bool>, kFailures.size()> reported{};
    for (std::size_t index = 0; index < kFailures.size(); ++index) {
        if (kFailures[index].kind != kind || reported[index].exchange(true))
            continue;
        std::fprintf(stderr, "Pelkar_Editor: %s: %.*s\n", kFailures[index].what,
                     static_cast<int>(detail.size()), detail.data());
        return true;
    }
    return false;
}

} // namespace platform
