// The whole editor under a real X server: a private Xvfb display, the executable copied alone into
// a fresh program folder and started from another folder, real pointer and key events through
// xdotool, and screenshots through ImageMagick's import.
#pragma once

#include "ChildProcess.h"
#include "RgbImage.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>

namespace window_test {

struct Point {
    int x = 0;
    int y = 0;
};

// X servers the tests start: the process that holds a display's lock file (-1 for none), whether a
// display is taken, and the lock and socket a killed server leaves behind.
pid_t lockOwner(int display);
bool displayInUse(int display);
void removeServerFiles(int display);
// The Windows editor keeps its recovery copies in the Wine prefix's %LOCALAPPDATA%, which Wine
// sets itself whatever the environment says, and which every Wine test shares: each test starts
// without the copies an earlier one's editor left. Nothing for the Linux editor, whose copies go
// to the test's own XDG_STATE_HOME.
void forgetWineRecoveryCopies();
// Starts an X server in `server` on a free display of the hundred from `first`, beginning at one
// chosen by the process id, so that tests run side by side each start at a display of their own
// (two servers started on one display at the same moment can both take its lock, and then one
// goes away under the test that started the other). `launch` gives the command for a display,
// whose server writes `log`. The server is up once it holds the lock and answers. Returns the
// display; fails the test when no server comes up, trying no further display when the last one
// failed for another reason than its display being taken meanwhile.
int startXServer(std::optional<ChildProcess>& server, int first,
                 const std::function<LaunchOptions(int display)>& launch,
                 const std::filesystem::path& log);
// The command that starts the editor's copy: the copy itself, or the program EDITOR_LAUNCHER
// names with the copy as its argument, such as Wine for the Windows program.
std::vector<std::string> editorCommand(const std::filesystem::path& copy);

// Where things are on the editor's 800 x 600 picture.
namespace layout {
inline constexpr int pictureWidth = 800;
inline constexpr int pictureHeight = 600;
inline constexpr int columns = 24;
inline constexpr int rows = 11;
inline constexpr int cellCount = columns * rows;
inline constexpr Rgb gridLine{145, 145, 145};

inline constexpr Rectangle filePanel{280, 340, 197, 198};
inline constexpr Rectangle fileList{294, 344, 177, 161};
inline constexpr Rgb fileListColour{120, 120, 120};

enum class Command { New, Load, Save, Exit };

// Top-left corner of the cell's tile picture.
Point cellOrigin(int cell);
// A point whose click paints the cell: clicks count from (12, 12), not from the picture origin.
Point cellClickPoint(int cell);
Point paletteButton(int type);
Point commandButton(Command command);
Point nameField();
Point listEntry(int index);
} // namespace layout

// What the editor should show and store, from the user's actions: the canvas with the tiles
// painted on it, the level's cells, and the fixed parts of the screen drawn over the canvas.
class ExpectedEditor {
public:
    explicit ExpectedEditor(const std::filesystem::path& assetsFolder);

    void paint(int cell, int type);
    // New: black canvas and an empty level.
    void clear();
    // A failed load: the canvas has been filled with black and is not redrawn.
    void blackenCanvas() { canvas = RgbImage(layout::pictureWidth, layout::pictureHeight); }
    std::int32_t& cell(int index) { return cells.at(static_cast<std::size_t>(index)); }
    // The level file the editor writes for these cells.
    std::string levelFile() const;
    // The whole 800 x 600 picture with the file panel hidden.
    RgbImage screen() const;

private:
    std::map<std::string, RgbImage> pictures;
    RgbImage canvas{layout::pictureWidth, layout::pictureHeight};
    std::array<std::int32_t, layout::cellCount> cells{};
};

struct ScreenMode {
    int width = 0;
    int height = 0;
    int depth = 0;
};
std::string screenModeName(const testing::TestParamInfo<ScreenMode>& mode);
void PrintTo(const ScreenMode& mode, std::ostream* stream);

class EditorWindowTest : public testing::TestWithParam<ScreenMode> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Positions are on the editor's 800 x 600 picture; the fixture adds where the picture sits.
    void click(Point at, int mouseButton = 1);
    void doubleClick(Point at);
    void moveTo(Point at);
    void pressKeys(const std::string& keys);
    void typeText(const std::string& text);

    RgbImage screenshot();
    // Polls screenshots until the condition holds, for up to a generous timeout. On failure the
    // last screenshot is kept beside the test for a look.
    testing::AssertionResult
    waitForScreen(const std::function<testing::AssertionResult(const RgbImage&)>& condition,
                  RgbImage* lastScreenshot = nullptr);
    // Waits until the screen shows this 800 x 600 picture, centred, black around it, leaving out
    // the given areas of the picture.
    testing::AssertionResult waitForPicture(const RgbImage& picture,
                                            const std::vector<Rectangle>& leftOut = {});
    // Where an area of the picture lies on the screen.
    Rectangle onScreen(Rectangle area) const;

    // How the editor is started: by default the copy in the program folder, with no arguments,
    // from the working folder. A test may start another program, add arguments or change the
    // environment.
    virtual void prepareLaunch(LaunchOptions& /*options*/) {}
    // Starts a second copy of the editor on the same display, from a program folder of its own
    // (secondProgramFolder); its window comes up over the first one's.
    void startSecondEditor();
    // Ends the editor if it still runs (SIGKILL) and starts it again as at the start of the test,
    // waiting for its first frame.
    void startEditorAgain();
    // Kills the X server (SIGKILL), and starts one again (on a display of its own).
    void killServer();
    void startServerAgain();

    std::filesystem::path programFile(const std::string& name) const {
        return programFolder / name;
    }
    // The state folder the editors of this test keep their recovery copies under
    // (XDG_STATE_HOME): pelkar-editor/ in it.
    std::filesystem::path stateFolder() const { return workspace->path() / "state"; }
    // The X display the server runs on, ":90" and so on.
    std::string serverDisplay() const {
        std::string name = ":";
        name += std::to_string(displayNumber);
        return name;
    }

private:
    void startServer();
    void startEditor();
    LaunchOptions editorLaunch(const std::filesystem::path& folder, const std::string& logName);
    CommandResult runOnDisplay(std::vector<std::string> arguments);
    void xdotool(std::vector<std::string> arguments);

    // Declared in this order so that the editor goes before the server, and both before the
    // folders they use.
    std::optional<TemporaryFolder> workspace;
    std::optional<ChildProcess> server;
    int displayNumber = -1;
    Point offset;

protected:
    std::filesystem::path assetsFolder{ASSETS_FOLDER};
    std::filesystem::path programFolder; // holds the executable and the level files
    std::filesystem::path workingFolder; // where the editor is started from; stays empty
    std::filesystem::path secondProgramFolder;
    std::optional<ChildProcess> editor;
    std::optional<ChildProcess> secondEditor;
};

} // namespace window_test
