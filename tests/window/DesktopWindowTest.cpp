// The editor in a window of the desktop and its switch to full screen and back: under Xvfb with
// the openbox window manager, and under Xorg with the dummy video driver, whose screen really
// switches modes, with and without a window manager.
#include "DesktopFixture.h"

#include <signal.h>

namespace window_test {
namespace {

using namespace std::chrono_literals;
using layout::Command;

constexpr WindowPlace fullScreen800x600{0, 0, 800, 600};

class DesktopWindow : public DesktopTest {
protected:
    void paint(int cell, int type) {
        click(layout::paletteButton(type));
        click(layout::cellClickPoint(cell));
        expected.paint(cell, type);
    }
    // Save under the name, typed into the name field, then Enter.
    void save(const std::string& name) {
        click(layout::commandButton(Command::Save));
        click(layout::nameField());
        pressKeys("ctrl+a");
        typeText(name);
        pressKeys("Return");
    }
    testing::AssertionResult holdsExpectedLevel(const std::string& name) {
        return waitFor([&]() -> testing::AssertionResult {
            const std::filesystem::path file = programFile(name);
            if (!std::filesystem::exists(file)) {
                return testing::AssertionFailure() << name << " was not written";
            }
            if (readWholeFile(file) != expected.levelFile()) {
                return testing::AssertionFailure() << name << " does not hold the cells painted";
            }
            return testing::AssertionSuccess();
        });
    }

    ExpectedEditor expected{assetsFolder};
};

// --window on screens of several sizes: a window the window manager decorates, 800 x 600 times
// the largest whole factor that fits the screen, centred, showing the picture.
class WindowOnScreen : public DesktopWindow, public testing::WithParamInterface<Desktop> {};

TEST_P(WindowOnScreen, OpensAManagedDecoratedWindowOfTheLargestFittingSizeCentred) {
    ASSERT_NO_FATAL_FAILURE(startDesktop(GetParam()));
    ASSERT_NO_FATAL_FAILURE(startEditor({"--window"}));
    const int scale = std::max(1, std::min(GetParam().width / 800, GetParam().height / 600));
    ASSERT_TRUE(waitForWindowSize(800 * scale, 600 * scale));
    EXPECT_TRUE(managed());
    const std::vector<int> frame = frameExtents();
    ASSERT_EQ(frame.size(), 4u) << "the window manager gave the window no frame";
    EXPECT_GT(frame[2], 0) << "no title bar";
    const WindowPlace window = *editorWindow();
    if (GetParam().width > window.width + frame[0] + frame[1]) {
        // Centred, as far as the frame lets the window manager.
        EXPECT_NEAR(window.x + window.width / 2, GetParam().width / 2, 40);
        EXPECT_NEAR(window.y + window.height / 2, GetParam().height / 2, 40);
    }
    EXPECT_TRUE(waitForPicture(expected.screen()));
    // The screen keeps its mode: Xvfb has only the one, and the window asks for none.
    EXPECT_EQ(screenMode()->width, GetParam().width);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WindowOnScreen,
    testing::Values(Desktop{"Xvfb800x600", ServerKind::Xvfb, 800, 600, "", Manager::Openbox},
                    Desktop{"Xvfb1920x1080", ServerKind::Xvfb, 1920, 1080, "", Manager::Openbox},
                    Desktop{"Xvfb2560x1440", ServerKind::Xvfb, 2560, 1440, "", Manager::Openbox}),
    [](const testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });

constexpr Desktop largeScreen{"Xvfb2560x1440", ServerKind::Xvfb, 2560, 1440, "", Manager::Openbox};
constexpr Desktop fullHdScreen{"Xvfb1920x1080", ServerKind::Xvfb, 1920, 1080, "", Manager::Openbox};

TEST_F(DesktopWindow, PaintsThroughTheWindowAtFactorTwoAndOneAndSavesTheCells) {
    ASSERT_NO_FATAL_FAILURE(startDesktop(largeScreen));
    ASSERT_NO_FATAL_FAILURE(startEditor({"--window"}));
    ASSERT_TRUE(waitForWindowSize(1600, 1200));
    paint(0, 1);
    paint(30, 2);
    ASSERT_TRUE(waitForPicture(expected.screen())) << "painted at factor 2";
    // Smaller, not below 800 x 600, then a size where the picture sits in a black border.
    resizeWindow(500, 400);
    ASSERT_TRUE(waitForWindowSize(800, 600)) << "the window went below 800 x 600";
    resizeWindow(1000, 700);
    ASSERT_TRUE(waitForWindowSize(1000, 700));
    ASSERT_TRUE(waitForPicture(expected.screen())) << "the canvas after the resize";
    paint(263, 3);
    paint(100, 4);
    ASSERT_TRUE(waitForPicture(expected.screen())) << "painted at factor 1";
    // Outside the picture, nothing reacts: a press in the border paints nothing.
    const WindowPlace window = *editorWindow();
    ASSERT_EQ(runOnDisplay({"xdotool", "mousemove", std::to_string(window.x + 50),
                            std::to_string(window.y + 20), "click", "1"})
                  .status,
              0);
    save("window.pkr");
    EXPECT_TRUE(holdsExpectedLevel("window.pkr"));
    EXPECT_TRUE(waitForPicture(expected.screen()));
}

TEST_F(DesktopWindow, SwitchesToFullScreenAndBackByF11AndAltEnterKeepingEveryCell) {
    ASSERT_NO_FATAL_FAILURE(startDesktop(fullHdScreen));
    ASSERT_NO_FATAL_FAILURE(startEditor({"--window"}));
    paint(5, 2);
    paint(77, 4);
    ASSERT_TRUE(waitForPicture(expected.screen()));
    const WindowPlace window = *editorWindow();
    for (const char* keys : {"F11", "alt+Return"}) {
        SCOPED_TRACE(keys);
        pressKeys(keys);
        ASSERT_TRUE(waitForScreenAndWindow(1920, 1080, {0, 0, 1920, 1080}));
        EXPECT_TRUE(waitForPicture(expected.screen())) << "full screen";
        paint(200 + (keys[0] == 'F' ? 0 : 1), 1);
        EXPECT_TRUE(waitForPicture(expected.screen())) << "painted in full screen";
        pressKeys(keys);
        ASSERT_TRUE(waitForScreenAndWindow(1920, 1080, window)) << "back in its own place";
        EXPECT_TRUE(waitForPicture(expected.screen())) << "back in the window";
    }
    // With the name field focused, neither key types anything and Alt+Enter saves nothing.
    click(layout::commandButton(Command::Save));
    click(layout::nameField());
    pressKeys("ctrl+a");
    typeText("keys.pkr");
    pressKeys("alt+Return");
    ASSERT_TRUE(waitForScreenAndWindow(1920, 1080, {0, 0, 1920, 1080}));
    pressKeys("F11");
    ASSERT_TRUE(waitForScreenAndWindow(1920, 1080, window));
    EXPECT_FALSE(std::filesystem::exists(programFile("keys.pkr")));
    pressKeys("Return");
    EXPECT_TRUE(holdsExpectedLevel("keys.pkr"));
}

// The same on the Windows program under Wine (this one test runs there too): --window gives a
// managed window of 800 x 600, F11 full screen over the 1024 x 768 screen, and F11 the window back.
TEST_F(DesktopWindow, WindowAndF11OnA1024x768Screen) {
    ASSERT_NO_FATAL_FAILURE(
        startDesktop({"Xvfb1024x768", ServerKind::Xvfb, 1024, 768, "", Manager::Openbox}));
    ASSERT_NO_FATAL_FAILURE(startEditor({"--window"}));
    ASSERT_TRUE(waitForWindowSize(800, 600));
    EXPECT_TRUE(managed());
    paint(27, 3);
    ASSERT_TRUE(waitForPicture(expected.screen()));
    const WindowPlace window = *editorWindow();
    pressKeys("F11");
    ASSERT_TRUE(waitForScreenAndWindow(1024, 768, {0, 0, 1024, 768}));
    EXPECT_TRUE(waitForPicture(expected.screen())) << "full screen";
    pressKeys("F11");
    ASSERT_TRUE(waitForWindowSize(window.width, window.height));
    EXPECT_TRUE(waitForPicture(expected.screen())) << "back in the window";
    click(layout::commandButton(Command::Exit));
    EXPECT_EQ(waitForEditorExit(), std::optional<int>(0));
}

// Closing the window ends the program at once with status 0, saving nothing.
struct CloseCase {
    const char* name;
    std::vector<std::string> command;
};

void PrintTo(const CloseCase& row, std::ostream* stream) {
    *stream << row.name;
}

class ClosingTheWindow : public DesktopWindow, public testing::WithParamInterface<CloseCase> {};

TEST_P(ClosingTheWindow, EndsTheProgramWithStatusZero) {
    ASSERT_NO_FATAL_FAILURE(startDesktop(fullHdScreen));
    ASSERT_NO_FATAL_FAILURE(startEditor({"--window"}));
    paint(5, 2);
    ASSERT_TRUE(waitForPicture(expected.screen()));
    // The unsaved cells are kept for recovery while the editor runs, and go with it.
    const auto recoveryFiles = [this] {
        std::size_t files = 0;
        std::error_code missing;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator(recoveryFolder(), missing))
            ++files;
        return files;
    };
    ASSERT_TRUE(waitFor([&]() -> testing::AssertionResult {
        if (recoveryFiles() == 2) // the copy and the editor's lock
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "no recovery copy of the painted cells";
    }));
    ASSERT_EQ(runOnDisplay(GetParam().command).status, 0);
    EXPECT_EQ(waitForEditorExit(), std::optional<int>(0));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(programFolder)) {
        ++files;
    }
    EXPECT_EQ(files, 1u) << "something was saved";
    EXPECT_EQ(recoveryFiles(), 0u) << "closing the window left a recovery copy or a lock";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ClosingTheWindow,
    testing::Values(CloseCase{"WindowManagersClose", {"wmctrl", "-c", "Pelkar_Editor"}},
                    CloseCase{"AltF4", {"xdotool", "key", "alt+F4"}}),
    [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

// A real mode switch: Xorg's dummy driver offers 1920 x 1080, 1024 x 768 and 800 x 600.
enum class Ending { Exit, Terminate };
struct SwitchCase {
    const char* name;
    Manager manager;
    Ending ending;
};

void PrintTo(const SwitchCase& row, std::ostream* stream) {
    *stream << row.name;
}

class ModeSwitch : public DesktopWindow, public testing::WithParamInterface<SwitchCase> {};

TEST_P(ModeSwitch, FullScreenIs800x600FromTheCornerAndTheDesktopGetsItsModeBack) {
    const Desktop desktop{"Xorg", ServerKind::XorgDummy, 0,
                          0,      "xorg-dummy.conf",     GetParam().manager};
    ASSERT_NO_FATAL_FAILURE(startDesktop(desktop));
    if (IsSkipped()) {
        return;
    }
    ASSERT_NO_FATAL_FAILURE(startEditor());
    ASSERT_TRUE(waitForScreenAndWindow(800, 600, fullScreen800x600));
    paint(0, 1);
    paint(263, 2);
    // The whole picture, Exit included, from (0, 0).
    ASSERT_TRUE(waitForPicture(expected.screen()));

    pressKeys("F11");
    ASSERT_TRUE(waitFor([this]() -> testing::AssertionResult {
        const auto mode = screenMode();
        const auto window = editorWindow();
        if (mode && mode->width == 1920 && mode->height == 1080 && window && window->width == 800 &&
            window->height == 600) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << "not an 800 x 600 window on the 1920 x 1080 desktop";
    }));
    if (GetParam().manager == Manager::None) {
        EXPECT_TRUE(waitForScreenAndWindow(1920, 1080, {560, 240, 800, 600})) << "centred";
    }
    EXPECT_TRUE(waitForPicture(expected.screen())) << "in the window";

    pressKeys("F11");
    ASSERT_TRUE(waitForScreenAndWindow(800, 600, fullScreen800x600));
    paint(100, 3);
    ASSERT_TRUE(waitForPicture(expected.screen())) << "full screen again";

    if (GetParam().ending == Ending::Exit) {
        click(layout::commandButton(Command::Exit));
    } else {
        ::kill(editor->id(), SIGTERM);
    }
    EXPECT_EQ(waitForEditorExit(), std::optional<int>(0));
    editor.reset();
    EXPECT_TRUE(waitFor([this]() -> testing::AssertionResult {
        const auto mode = screenMode();
        if (mode && mode->width == 1920 && mode->height == 1080) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << "the desktop did not get 1920 x 1080 back";
    }));
}

INSTANTIATE_TEST_SUITE_P(
    Xorg, ModeSwitch,
    testing::Values(SwitchCase{"OpenboxExit", Manager::Openbox, Ending::Exit},
                    SwitchCase{"OpenboxTerminate", Manager::Openbox, Ending::Terminate},
                    SwitchCase{"NoWindowManagerExit", Manager::None, Ending::Exit},
                    SwitchCase{"NoWindowManagerTerminate", Manager::None, Ending::Terminate}),
    [](const testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// Without 800 x 600 (only 1920 x 1080, 1024 x 768 and some modes between), the smallest 4:3 mode
// above it is chosen, and the picture is centred in it.
class ModeSwitchWithout800x600 : public DesktopWindow,
                                 public testing::WithParamInterface<Manager> {};

TEST_P(ModeSwitchWithout800x600, ChoosesTheSmallestFourByThreeModeAndCentresThePicture) {
    const Desktop desktop{"Xorg", ServerKind::XorgDummy,        0,
                          0,      "xorg-dummy-no-800x600.conf", GetParam()};
    ASSERT_NO_FATAL_FAILURE(startDesktop(desktop));
    if (IsSkipped()) {
        return;
    }
    ASSERT_NO_FATAL_FAILURE(startEditor());
    ASSERT_TRUE(waitForScreenAndWindow(1024, 768, {0, 0, 1024, 768}));
    paint(40, 4);
    ASSERT_TRUE(waitForPicture(expected.screen()));
    pressKeys("alt+Return");
    ASSERT_TRUE(waitFor([this]() -> testing::AssertionResult {
        const auto mode = screenMode();
        if (mode && mode->width == 1920 && mode->height == 1080) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << "the desktop did not get 1920 x 1080 back";
    }));
    pressKeys("alt+Return");
    ASSERT_TRUE(waitForScreenAndWindow(1024, 768, {0, 0, 1024, 768}));
    EXPECT_TRUE(waitForPicture(expected.screen()));
    click(layout::commandButton(Command::Exit));
    EXPECT_EQ(waitForEditorExit(), std::optional<int>(0));
}

INSTANTIATE_TEST_SUITE_P(Xorg, ModeSwitchWithout800x600,
                         testing::Values(Manager::Openbox, Manager::None),
                         [](const testing::TestParamInfo<Manager>& info) {
                             return std::string(info.param == Manager::Openbox ? "Openbox"
                                                                               : "NoWindowManager");
                         });

} // namespace
} // namespace window_test
