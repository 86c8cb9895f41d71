// The editor on a desktop of its own: an X server the test starts (Xvfb of a given size, or Xorg
// with Debian's dummy video driver, which switches display modes as a real screen does), with or
// without the openbox window manager. The editor's window is found by its title and read back
// with xwininfo, the screen's mode with xrandr; positions are screen pixels.
#pragma once

#include "WindowFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace window_test {

enum class ServerKind { Xvfb, XorgDummy };
enum class Manager { None, Openbox };

struct Desktop {
    const char* name;
    ServerKind server;
    int width = 0; // Xvfb's screen
    int height = 0;
    const char* xorgConfig = ""; // for Xorg: a file of tests/window
    Manager manager = Manager::None;
};
void PrintTo(const Desktop& desktop, std::ostream* stream);

// The inside of a window (without the window manager's frame), in screen pixels.
struct WindowPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Where the 800 x 600 picture lies in a window of that place: scaled by the largest whole factor
// that fits, centred.
struct PictureOnScreen {
    Point origin;
    int scale = 1;
    Point at(Point picture) const {
        return {origin.x + picture.x * scale + scale / 2, origin.y + picture.y * scale + scale / 2};
    }
};
PictureOnScreen pictureIn(const WindowPlace& window);

class DesktopTest : public testing::Test {
protected:
    void TearDown() override;

    // Starts the server and the window manager. Skips the test when Xorg cannot run here (it
    // needs root); fails when a server that can run does not come up.
    void startDesktop(const Desktop& desktop);
    // Starts the editor's copy with these arguments and waits until it shows its first frame.
    void startEditor(std::vector<std::string> arguments = {});
    // Waits until the editor has ended; its exit status, or nothing after the timeout.
    std::optional<int> waitForEditorExit(std::chrono::seconds timeout = std::chrono::seconds(20));

    CommandResult runOnDisplay(std::vector<std::string> arguments);
    // The screen's current size, from xrandr.
    std::optional<WindowPlace> screenMode();
    // The editor's window when it is shown.
    std::optional<WindowPlace> editorWindow();
    // Whether the window manager lists the editor's window as one it manages.
    bool managed();
    // The window manager's frame around the window: left, right, top, bottom.
    std::vector<int> frameExtents();

    RgbImage screenshot();
    // Polls until the condition holds, for up to a generous timeout; on failure the last
    // screenshot taken, if any, is kept beside the test.
    testing::AssertionResult waitFor(const std::function<testing::AssertionResult()>& condition);
    // Waits until the screen shows the picture where the editor's window puts it now.
    testing::AssertionResult waitForPicture(const RgbImage& picture);
    // Waits until the screen has this size and the editor's window this place.
    testing::AssertionResult waitForScreenAndWindow(int screenWidth, int screenHeight,
                                                    const WindowPlace& window);
    // Waits until the editor's window has this size, wherever it is.
    testing::AssertionResult waitForWindowSize(int width, int height);
    // Waits until every pixel of the editor's window outside the picture, as far as it is on the
    // screen, is black.
    testing::AssertionResult waitForBlackMargin();
    // The window manager's state of the editor's window (_NET_WM_STATE): "maximized_vert",
    // "fullscreen" and the like, as xprop lists them.
    std::string windowState();

    // A click on a point of the picture, wherever the window shows it now.
    void click(Point picture, int mouseButton = 1);
    void pressKeys(const std::string& keys);
    void typeText(const std::string& text);
    void resizeWindow(int width, int height);

    std::filesystem::path programFile(const std::string& name) const {
        return programFolder / name;
    }

    std::filesystem::path assetsFolder{ASSETS_FOLDER};
    // The editor's recovery copies and locks: the folder XDG_STATE_HOME names, pelkar-editor/.
    std::filesystem::path recoveryFolder() const {
        return workspace->path() / "state" / "pelkar-editor";
    }

private:
    void startServer(const Desktop& desktop);
    void startManager();

    // Declared in this order so that the editor goes before the window manager and the server,
    // and all before the folders they use.
    std::optional<TemporaryFolder> workspace;
    std::optional<ChildProcess> server;
    std::optional<ChildProcess> manager;
    int displayNumber = -1;
    RgbImage lastShot;

protected:
    std::filesystem::path programFolder;
    std::optional<ChildProcess> editor;
};

} // namespace window_test
