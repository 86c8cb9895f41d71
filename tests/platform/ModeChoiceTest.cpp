// The display mode the program asks for, chosen from the modes a display lists.
#include "platform/DisplayMode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

struct ModeCase {
    const char* name;
    std::vector<DisplayMode> modes;
    // nullopt means no listed mode is acceptable.
    std::optional<DisplayMode> expected;
};

class ModeChoice : public testing::TestWithParam<ModeCase> {};

TEST_P(ModeChoice, PicksTheModeOfTheFirstPassThatMatches) {
    // Each case's name is reused as the test name, so a failure points at the rule it exercises.
    EXPECT_EQ(ChooseDisplayMode(GetParam().modes), GetParam().expected);
}

// The cases fix the order. An exact 800 x 600 wins whatever its depth. Failing that, the smallest
// 4:3 mode above it wins, and otherwise the smallest large enough mode regardless of listing
// order. 799 x 600 and 800 x 599 each miss by one pixel, so both sides must reach 800 x 600.
INSTANTIATE_TEST_SUITE_P(
    Modes, ModeChoice,
    testing::Values(ModeCase{"ExactModeWhateverItsDepth",
                             {{1024, 768, 32, 60}, {800, 600, 32, 60}, {640, 480, 16, 60}},
                             DisplayMode{800, 600, 32, 60}},
                    ModeCase{"ExactModeWinsOverSmaller4By3",
                             {{1600, 1200, 16}, {800, 600, 24}},
                             DisplayMode{800, 600, 24}},
                    ModeCase{"SmallestFourByThreeAboveWhenNoExact",
                             {{1280, 720, 32}, {1600, 1200, 32}, {1024, 768, 32}, {640, 480, 32}},
                             DisplayMode{1024, 768, 32}},
                    ModeCase{"FirstLargeEnoughOfAnyRatioInAscendingOrder",
                             {{1920, 1080, 32}, {1280, 720, 32}, {640, 480, 32}},
                             DisplayMode{1280, 720, 32}},
                    ModeCase{"PortraitModeTakesTheTallestOfItsWidth",
                             {{900, 1000, 32}, {900, 1600, 32}, {900, 1200, 32}},
                             DisplayMode{900, 1600, 32}},
                    ModeCase{"NothingLargeEnough",
                             {{640, 480, 16}, {799, 600, 16}, {800, 599, 16}},
                             std::nullopt},
                    ModeCase{"NoModesAtAll", {}, std::nullopt}),
    [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

} // namespace
