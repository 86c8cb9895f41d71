// The editor's window through what a desktop does to it: resized below the picture with no window
// manager to stop it, resized and switched under openbox with the margin around the picture
// checked whole, bursts of F11 presses and a held F11, the opening size with the frame, and
// Xorg's dummy driver without an 800 x 600 mode.
#include "DesktopFixture.h"

#include <thread>

namespace window_test {
namespace {

using namespace std::chrono_literals;
using layout::Command;

constexpr Desktop fullHdAlone{"Xvfb1920x1080", ServerKind::Xvfb, 1920, 1080, "", Manager::None};
constexpr Desktop fullHd{"Xvfb1920x1080", ServerKind::Xvfb, 1920, 1080, "", Manager::Openbox};

class WindowMode : public DesktopTest {
protected:
    void paint(int cell, int type) {
        click(layout::paletteButton(type));
        click(layout::cellClickPoint(cell));
        expected.paint(cell, type);
    }
    testing::AssertionResult savesThePaintedCells() {
        click(layout::commandButton(Command::Save));
        click(layout::nameField());
        pressKeys("ctrl+a");
        typeText("window.pkr");
        pressKeys("Return");
        return waitFor([&]() -> testing::AssertionResult {
            const std::filesystem::path file = programFile("window.pkr");
            if (!std::filesystem::exists(file)) {
                return testing::AssertionFailure() << "window.pkr was not written";
            }
            if (readWholeFile(file) != expected.levelFile()) {
                return testing::AssertionFailure() << "window.pkr does not hold the cells painted";
            }
            return testing::AssertionSuccess();
        });
    }
    // Waits until the window has this place and the window manager this state of it.
    testing::AssertionResult waitForPlaceAndState(const WindowPlace& place,
                                                  const std::string& state) {
        return waitFor([&]() -> testing::AssertionResult {
            const std::optional<WindowPlace> window = editorWindow();
            const std::string now = windowState();
            if (window && window->x == place.x && window->y == place.y &&
                window->width == place.width && window->height == place.height && now == state) {
                return testing::AssertionSuccess();
            }
            return testing::AssertionFailure()
                   << "the window is " << (window ? window->width : 0) << "x"
                   << (window ? window->height : 0) << "+" << (window ? window->x : 0) << "+"
                   << (window ? window->y : 0) << " [" << now << "], not " << place.width << "x"
                   << place.height << "+" << place.x << "+" << place.y << " [" << state << "]";
        });
    }
    // F11 `count` times, `pause` apart, as one xdotool command.
    void pressF11(int count, std::chrono::milliseconds pause) {
        std::vector<std::string> command{"xdotool", "key", "--delay",
                                         std::to_string(pause.count())};
        for (int press = 0; press < count; ++press) {
            command.push_back("F11");
        }
        ASSERT_EQ(runOnDisplay(command).status, 0);
    }
    void holdF11(std::chrono::seconds time) {
        ASSERT_EQ(runOnDisplay({"xdotool", "keydown", "F11"}).status, 0);
        std::this_thread::sleep_for(time);
        ASSERT_EQ(runOnDisplay({"xdotool", "keyup", "F11"}).status, 0);
    }

    ExpectedEditor expected{assetsFolder};
};

// With no window manager nothing keeps the window at 800 x 600 or more: the editor draws the part
// of the picture that fits, keeps running, and every click after is saved.
TEST_F(WindowMode, ResizedBelowThePictureWithNoWindowManagerItRunsOnAndSavesEveryClick) {
    ASSERT_NO_FATAL_FAILURE(startDesktop(fullHdAlone));
    ASSERT_NO_FATAL_FAILURE(startEditor({"--window"}));
    ASSERT_TRUE(waitForWindowSize(800, 600));
    int cell = 3;
    for (const auto& [width, height] : {std::pair{799, 599}, {400, 300}, {1, 1}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        resizeWindow(width, height);
        ASSERT_TRUE(waitForWindowSize(width, height));
        if (width > 1) {
            EXPECT_TRUE(waitForBlackMargin());
        }
        // A few frames in that size: a caret blinks, the pointer moves over it.
        ASSERT_EQ(runOnDisplay({"xdotool", "mousemove", "900", "500"}).status, 0);
        std::this_thread::sleep_for(500ms);
        resizeWindow(800, 600);
        ASSERT_TRUE(waitForWindowSize(800, 600));
        paint(cell, 2);
        cell += 40;
        ASSERT_TRUE(waitForPicture(expected.screen()));
    }
    EXPECT_TRUE(savesThePaintedCells());
}

// Under openbox: after each resize, in full screen on a screen that cannot switch modes, and back
// in the window, everything outside the picture is black, and the picture is as it was.
TEST_F(WindowMode, MarginIsBlackWholeAfterResizesAndSwitches) {
    ASSERT_NO_FATAL_FAILURE(startDesktop(fullHd));
    ASSERT_NO_FATAL_FAILURE(startEditor({"--window"}));
    paint(8, 3);
    ASSERT_TRUE(waitForPicture(expected.screen()));
    for (const auto& [width, height] : {std::pair{1599, 1199}, {2000, 1300}, {801, 601}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        resizeWindow(width, height);
        ASSERT_TRUE(waitForWindowSize(width, height));
        EXPECT_TRUE(waitForBlackMargin());
        if (width < 1920) { // twice the picture is not all on the screen
            EXPECT_TRUE(waitForPicture(expected.screen()));
        }
    }
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(testing::Message() << "round trip " << round);
        pressKeys("F11");
        ASSERT_TRUE(waitForScreenAndWindow(1920, 1080, {0, 0, 1920, 1080}));
        EXPECT_TRUE(waitForBlackMargin()) << "full screen";
        EXPECT_TRUE(waitForPicture(expected.screen())) << "full screen";
        pressKeys("F11");
        ASSERT_TRUE(waitForWindowSize(801, 601));
        EXPECT_TRUE(waitForBlackMargin()) << "back in the window";
        EXPECT_TRUE(waitForPicture(expected.screen())) << "back in the window";
    }
}

// 200 presses in a burst end where they began (an even number), in a moment; the clicks that
// follow all reach their cells. The presses are 8 ms apart, 4 ms from a release to the next
// press: SDL takes a release followed within 2 ms by a press of the same key for the X server's
// own key repeat, which switches nothing, so presses sent with no pause at all would come out
// as a number that depends on the machine's load.
TEST_F(WindowMode, TwoHundredF11PressesLoseNoClickThatFollows) {
    ASSERT_NO_FATAL_FAILURE(startDesktop(fullHd));
    ASSERT_NO_FATAL_FAILURE(startEditor({"--window"}));
    ASSERT_TRUE(waitForPicture(expected.screen()));
    const WindowPlace window = *editorWindow();
    const std::string state = windowState();
    ASSERT_NO_FATAL_FAILURE(pressF11(200, 8ms));
    ASSERT_TRUE(waitForPlaceAndState(window, state));
    for (int cell = 0; cell < 9; ++cell) {
        paint(cell * 29, 1 + cell % 4);
    }
    EXPECT_TRUE(waitForPicture(expected.screen()));
    EXPECT_TRUE(savesThePaintedCells());
}

// Quick presses, a held F11, and a maximised window: the window comes back exactly where and as
// it was, and full screen is full screen.
TEST_F(WindowMode, QuickAndHeldF11LeaveThePlaceSizeAndState) {
    ASSERT_NO_FATAL_FAILURE(startDesktop(fullHd));
    ASSERT_NO_FATAL_FAILURE(startEditor({"--window"}));
    ASSERT_TRUE(waitForPicture(expected.screen()));
    const WindowPlace window = *editorWindow();
    const std::string state = windowState();
    for (int burst = 0; burst < 3; ++burst) {
        SCOPED_TRACE(testing::Message() << "burst " << burst);
        ASSERT_NO_FATAL_FAILURE(pressF11(20, 30ms));
        ASSERT_TRUE(waitForPlaceAndState(window, state));
    }
    // Held: one switch however long the key repeats, and one back.
    ASSERT_NO_FATAL_FAILURE(holdF11(2s));
    ASSERT_TRUE(waitForPlaceAndState({0, 0, 1920, 1080}, "FULLSCREEN"));
    EXPECT_TRUE(waitForPicture(expected.screen())) << "full screen";
    ASSERT_NO_FATAL_FAILURE(holdF11(2s));
    ASSERT_TRUE(waitForPlaceAndState(window, state));

    // Maximised, to full screen and back: maximised again.
    ASSERT_EQ(
        runOnDisplay({"wmctrl", "-r", "Pelkar_Editor", "-b", "add,maximized_vert,maximized_horz"})
            .status,
        0);
    ASSERT_TRUE(waitFor([&]() -> testing::AssertionResult {
        if (windowState() == "MAXIMIZED_VERT MAXIMIZED_HORZ") {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << "not maximised: [" << windowState() << "]";
    }));
    std::this_thread::sleep_for(1500ms); // settled, as a user's window is
    const WindowPlace maximised = *editorWindow();
    pressKeys("F11");
    ASSERT_TRUE(waitForPlaceAndState({0, 0, 1920, 1080}, "FULLSCREEN"));
    pressKeys("F11");
    ASSERT_TRUE(waitForPlaceAndState(maximised, "MAXIMIZED_VERT MAXIMIZED_HORZ"));
    EXPECT_TRUE(waitForBlackMargin());
    EXPECT_TRUE(waitForPicture(expected.screen()));
}

// On a 1920 x 1200 screen twice the picture is as tall as the screen: with its title bar it does
// not fit, so the window opens at 800 x 600, its whole frame on the screen.
TEST_F(WindowMode, OpeningSizeKeepsTheWholeFrameOnTheScreen) {
    ASSERT_NO_FATAL_FAILURE(
        startDesktop({"Xvfb1920x1200", ServerKind::Xvfb, 1920, 1200, "", Manager::Openbox}));
    ASSERT_NO_FATAL_FAILURE(startEditor({"--window"}));
    ASSERT_TRUE(waitForWindowSize(800, 600));
    const std::vector<int> frame = frameExtents(); // left, right, top, bottom
    ASSERT_EQ(frame.size(), 4u);
    const WindowPlace window = *editorWindow();
    EXPECT_GE(window.x - frame[0], 0);
    EXPECT_GE(window.y - frame[2], 0) << "the title bar is above the screen";
    EXPECT_LE(window.x + window.width + frame[1], 1920);
    EXPECT_LE(window.y + window.height + frame[3], 1200)
        << "the frame's bottom is below the screen";
    EXPECT_TRUE(waitForPicture(expected.screen()));
}

// Xorg's dummy driver with no 800 x 600 mode: full screen is 1024 x 768 with the picture centred,
// black around it at start and after a round trip through the window, with and without openbox.
class WithoutThe800x600Mode : public WindowMode, public testing::WithParamInterface<Manager> {};

TEST_P(WithoutThe800x600Mode, MarginIsBlackAtStartAndAfterARoundTrip) {
    ASSERT_NO_FATAL_FAILURE(startDesktop(
        {"Xorg", ServerKind::XorgDummy, 0, 0, "xorg-dummy-no-800x600.conf", GetParam()}));
    if (IsSkipped()) {
        return;
    }
    ASSERT_NO_FATAL_FAILURE(startEditor());
    ASSERT_TRUE(waitForScreenAndWindow(1024, 768, {0, 0, 1024, 768}));
    EXPECT_TRUE(waitForBlackMargin()) << "at start";
    pressKeys("F11");
    ASSERT_TRUE(waitForWindowSize(800, 600));
    EXPECT_TRUE(waitForBlackMargin()) << "in the window";
    pressKeys("F11");
    ASSERT_TRUE(waitForScreenAndWindow(1024, 768, {0, 0, 1024, 768}));
    EXPECT_TRUE(waitForBlackMargin()) << "after the round trip";
    EXPECT_TRUE(waitForPicture(expected.screen()));
}

INSTANTIATE_TEST_SUITE_P(Xorg, WithoutThe800x600Mode,
                         testing::Values(Manager::Openbox, Manager::None),
                         [](const testing::TestParamInfo<Manager>& info) {
                             return std::string(info.param == Manager::Openbox ? "Openbox"
                                                                               : "NoWindowManager");
                         });

} // namespace
} // namespace window_test
