// The one full-screen rule: which mode, which way and when.
#include "platform/DisplayMode.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace platform;

namespace {

// The one full-screen rule, over the screens (the desktop's mode), the modes a display lists and
// the moment: as the window opens, or from a window on the desktop.
TEST(ChooseFullScreen, ModeWayAndWhenOverScreensModesAndMoments) {
    // withExact lists 800 x 600, so every row using it expects that mode. noExact lacks it, so the
    // expected pick is 1024 x 768. tooSmall has no mode of at least 800 x 600.
    const std::vector<DisplayMode> withExact{{640, 480, 32}, {800, 600, 32}, {1920, 1080, 32}};
    const std::vector<DisplayMode> noExact{{1920, 1080, 32}, {1024, 768, 32}};
    const std::vector<DisplayMode> tooSmall{{640, 480, 32}};
    const DisplayMode exact{800, 600, 32};
    const DisplayMode fourByThree{1024, 768, 32};
    using enum FullScreenWay;
    using enum FullScreenMoment;
    // In every row, the expected way equals fitting only when the desktop already has the chosen
    // mode's size. In all other rows with a mode it is ExclusiveMode, and it is DesktopAsItIs when
    // no mode is found. The expected flag is true only in the two rows where the desktop matches
    // the mode and the moment is Opening.
    struct Row {
        const char* name;
        std::vector<DisplayMode> modes;
        // nullopt stands for a desktop whose size is unknown. Its row expects ExclusiveMode even
        // though DesktopAsItIs is the fitting way.
        std::optional<Size> desktop;
        FullScreenWay fitting;
        FullScreenMoment moment;
        FullScreenChoice expected;
    };
    // Example: in "desktop in the mode, opening (Windows)", the desktop is 800 x 600 and
    // DesktopAsItIs is preferred. The desktop already has the exact mode's size, so that way is
    // kept and the flag is true. The same row from the window keeps the way but expects false.
    const Row rows[] = {
        {"large desktop, opening",
         withExact,
         Size{1920, 1080},
         ExclusiveMode,
         Opening,
         {exact, ExclusiveMode, false}},
        {"large desktop, from the window",
         withExact,
         Size{1920, 1080},
         DesktopAsItIs,
         FromWindow,
         {exact, ExclusiveMode, false}},
        {"desktop in the mode, opening (X11)",
         withExact,
         Size{800, 600},
         ExclusiveMode,
         Opening,
         {exact, ExclusiveMode, true}},
        {"desktop in the mode, opening (Windows)",
         withExact,
         Size{800, 600},
         DesktopAsItIs,
         Opening,
         {exact, DesktopAsItIs, true}},
        {"desktop in the mode, from the window (X11)",
         withExact,
         Size{800, 600},
         ExclusiveMode,
         FromWindow,
         {exact, ExclusiveMode, false}},
        {"desktop in the mode, from the window (Windows)",
         withExact,
         Size{800, 600},
         DesktopAsItIs,
         FromWindow,
         {exact, DesktopAsItIs, false}},
        {"no 800 x 600: 4:3 above",
         noExact,
         Size{1920, 1080},
         DesktopAsItIs,
         Opening,
         {fourByThree, ExclusiveMode, false}},
        {"desktop unknown",
         withExact,
         std::nullopt,
         DesktopAsItIs,
         Opening,
         {exact, ExclusiveMode, false}},
        {"no mode large enough",
         tooSmall,
         Size{640, 480},
         ExclusiveMode,
         Opening,
         {std::nullopt, DesktopAsItIs, false}},
        {"no modes listed",
         {},
         Size{1920, 1080},
         ExclusiveMode,
         FromWindow,
         {std::nullopt, DesktopAsItIs, false}},
    };
    // Each row's name is streamed into the failure message, so a mismatch among the ten rows shows
    // which case broke.
    for (const Row& row : rows)
        EXPECT_EQ(ChooseFullScreen(row.modes, row.desktop, row.fitting, row.moment), row.expected)
            << row.name;
}

} // namespace
