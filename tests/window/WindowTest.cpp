// The whole editor as a user meets it: a real window on a real X server, real pointer and key
// events, checked from screenshots and from the level files it writes.
#include "WindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

namespace window_test {
namespace {

using namespace std::chrono_literals;
using layout::Command;

// The level file that should be on disk, compared with the one that is, naming the first cell
// that differs.
testing::AssertionResult holdsLevel(const std::filesystem::path& file,
                                    const std::string& expected) {
    if (!std::filesystem::exists(file)) {
        return testing::AssertionFailure() << file.filename() << " was not written";
    }
    std::string written = readWholeFile(file);
    if (written.size() != expected.size()) {
        return testing::AssertionFailure() << file.filename() << " holds " << written.size()
                                           << " bytes, not " << expected.size();
    }
    auto difference = std::mismatch(written.begin(), written.end(), expected.begin());
    if (difference.first != written.end()) {
        auto offset = difference.first - written.begin();
        return testing::AssertionFailure() << file.filename() << " differs first in cell "
                                           << offset / 4 << " (byte " << offset << ")";
    }
    return testing::AssertionSuccess();
}

std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class EditorWindow : public EditorWindowTest {
protected:
    // Picks the type in the palette and clicks the grid, each with the given mouse button.
    void paint(Point at, int type, int paletteButton = 1, int gridButton = 1) {
        click(layout::paletteButton(type), paletteButton);
        click(at, gridButton);
    }

    // Opens the file panel with Load or Save and waits until its list shows.
    testing::AssertionResult openFilePanel(Command command) {
        click(layout::commandButton(command));
        Rectangle list = onScreen(layout::fileList);
        return waitForScreen([list](const RgbImage& shot) {
            int grey = shot.count(list, layout::fileListColour);
            if (grey > list.width * list.height / 2) {
                return testing::AssertionSuccess();
            }
            return testing::AssertionFailure() << "the file panel's list is not showing";
        });
    }
};

TEST_P(EditorWindow, StartsWithGridPaletteCommandsAndCreditsAndNoFilePanel) {
    // The whole screen: grid lines over a black canvas, the palette with the framed black
    // picture for type 0, the four command buttons, the credits picture, nothing where the file
    // panel will open, and black around the picture on a larger screen.
    ExpectedEditor expected(assetsFolder);
    EXPECT_TRUE(waitForPicture(expected.screen()));
}

TEST_P(EditorWindow, ClicksPaintTheSelectedTileUnderTheGridLines) {
    struct Stroke {
        Point click;
        int type;
        int paletteButton;
        int gridButton;
        int cell;
    };
    const Stroke strokes[] = {
        {{20, 15}, 2, 3, 1, 0},     // a right-button press picks the type
        {{779, 259}, 1, 1, 3, 263}, // the last cell, from the edge of the click area, right button
        {{44, 35}, 4, 1, 1, 25},    // clicks count from (12, 12): this is cell 25, not 24
        {{60, 50}, 3, 1, 1, 25},    // the same cell again: the second type stays
        {{21, 16}, 0, 1, 1, 0},     // type 0 paints black over a tile
    };
    ExpectedEditor expected(assetsFolder);
    for (const Stroke& stroke : strokes) {
        paint(stroke.click, stroke.type, stroke.paletteButton, stroke.gridButton);
        expected.paint(stroke.cell, stroke.type);
        ASSERT_TRUE(waitForPicture(expected.screen()))
            << "after painting type " << stroke.type << " by a click at (" << stroke.click.x << ", "
            << stroke.click.y << ")";
    }

    // Presses right of and below the click area paint nothing. The tile painted after them shows
    // that they have been handled.
    click(layout::paletteButton(2));
    click({790, 100});
    click({100, 270}, 3);
    click(layout::cellClickPoint(150));
    expected.paint(150, 2);
    EXPECT_TRUE(waitForPicture(expected.screen()));
}

TEST_P(EditorWindow, PaintSaveStartAfreshLoadFailAndExit) {
    ExpectedEditor expected(assetsFolder);
    const std::pair<int, int> painting[] = {{0, 1}, {5, 2}, {30, 3}, {263, 4}, {130, 1}};
    for (auto [cell, type] : painting) {
        paint(layout::cellClickPoint(cell), type);
        expected.paint(cell, type);
    }
    ASSERT_TRUE(waitForPicture(expected.screen()));

    // Save under a typed name: the level goes into the program's folder and the panel closes.
    ASSERT_TRUE(openFilePanel(Command::Save));
    click(layout::nameField());
    pressKeys("ctrl+a");
    typeText("one.pkr");
    pressKeys("Return");
    ASSERT_TRUE(waitForPicture(expected.screen())) << "the file panel did not close";
    EXPECT_TRUE(holdsLevel(programFile("one.pkr"), expected.levelFile()));

    // Save again by a double-click on another entry: the field still reads one.pkr, and that is
    // the name saved under; the clicked file is left alone.
    paint(layout::cellClickPoint(50), 4);
    expected.paint(50, 4);
    const std::string otherContent = "not a level, and must stay so";
    writeWholeFile(programFile("Other.pkr"), otherContent);
    ASSERT_TRUE(openFilePanel(Command::Save));
    doubleClick(layout::listEntry(1)); // one.pkr, Other.pkr
    ASSERT_TRUE(waitForPicture(expected.screen())) << "the file panel did not close";
    EXPECT_TRUE(holdsLevel(programFile("one.pkr"), expected.levelFile()));
    EXPECT_TRUE(readWholeFile(programFile("Other.pkr")) == otherContent)
        << "the double-clicked file was written to";
    const ExpectedEditor saved = expected;

    click(layout::commandButton(Command::New));
    expected.clear();
    ASSERT_TRUE(waitForPicture(expected.screen())) << "New left tiles on the screen";

    // Load one.pkr by a double-click. The list ignores letter case when sorting, so it is second.
    writeWholeFile(programFile("bad.pkr"), "abc");
    ASSERT_TRUE(openFilePanel(Command::Load));
    doubleClick(layout::listEntry(1)); // bad.pkr, one.pkr, Other.pkr
    expected = saved;
    ASSERT_TRUE(waitForPicture(expected.screen())) << "the saved level did not come back";

    // A file too short to be a level: the canvas goes black, the error box opens in the middle of
    // the screen, and the panel stays open behind it.
    ASSERT_TRUE(openFilePanel(Command::Load));
    doubleClick(layout::listEntry(0));
    Rectangle middle = onScreen({250, 200, 300, 140});
    ASSERT_TRUE(waitForScreen([middle](const RgbImage& shot) {
        int caption = shot.count(middle, {0, 0, 128});
        int face = shot.count(middle, {192, 192, 192});
        if (caption > 500 && face > 5000) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << "no message box in the middle of the screen ("
                                           << caption << " caption and " << face << " face pixels)";
    }));
    pressKeys("Return");
    expected.blackenCanvas();
    ASSERT_TRUE(waitForPicture(expected.screen(), {layout::filePanel}))
        << "the message box did not close, or the canvas was redrawn";
    RgbImage shot = screenshot();
    Rectangle list = onScreen(layout::fileList);
    EXPECT_GT(shot.count(list, layout::fileListColour), list.width * list.height / 2)
        << "the file panel closed after a failed load";

    // The failed read has already put the file's three bytes into the low bytes of cell 0, and
    // the name field now reads bad.pkr: saving from the field writes that over bad.pkr.
    expected.cell(0) = (expected.cell(0) & ~0xFFFFFF) | 0x636261;
    ASSERT_TRUE(openFilePanel(Command::Save));
    click(layout::nameField());
    pressKeys("Return");
    ASSERT_TRUE(waitForPicture(expected.screen())) << "the file panel did not close";
    EXPECT_TRUE(holdsLevel(programFile("bad.pkr"), expected.levelFile()));

    click(layout::commandButton(Command::Exit));
    EXPECT_EQ(editor->waitForExit(20s), std::optional<int>(0));

    const std::set<std::string> levelFolder{std::filesystem::path(EDITOR_PATH).filename().string(),
                                            "one.pkr", "Other.pkr", "bad.pkr"};
    EXPECT_EQ(namesIn(programFolder), levelFolder);
    EXPECT_TRUE(namesIn(workingFolder).empty()) << "the editor wrote into its working folder";
}

INSTANTIATE_TEST_SUITE_P(Screens, EditorWindow,
                         testing::Values(ScreenMode{800, 600, 16}, ScreenMode{1024, 768, 24}),
                         screenModeName);

// Uncovering the window on each kind of screen the framebuffer differs on: at 16 bits composed
// in place, filling the screen or in its middle with black around it, and at 24 bits composed
// apart and converted.
class CoveredEditorWindow : public EditorWindow {};

TEST_P(CoveredEditorWindow, AWindowLaidOverTheScreenAndTakenAwayLeavesItAsItWas) {
    // A painted tile, then another program's window over the grid, the palette and the command
    // buttons; once that window is gone, the editor shows all of its screen again unchanged.
    ExpectedEditor expected(assetsFolder);
    paint(layout::cellClickPoint(30), 3);
    expected.paint(30, 3);
    ASSERT_TRUE(waitForPicture(expected.screen()));

    const Rectangle covered = onScreen({40, 20, 600, 500});
    {
        LaunchOptions cover;
        cover.arguments = {"xmessage", "-geometry",
                           std::to_string(covered.width) + "x" + std::to_string(covered.height) +
                               "+" + std::to_string(covered.x) + "+" + std::to_string(covered.y),
                           "over the editor"};
        cover.environment = {{"DISPLAY", serverDisplay()}};
        ChildProcess coverWindow(cover);
        const Rectangle grid = onScreen({100, 50, 400, 150});
        ASSERT_TRUE(waitForScreen([&grid](const RgbImage& shot) {
            if (shot.count(grid, layout::gridLine) == 0)
                return testing::AssertionSuccess();
            return testing::AssertionFailure() << "the other window does not cover the grid";
        }));
        coverWindow.kill();
    }
    EXPECT_TRUE(waitForPicture(expected.screen()));
}

INSTANTIATE_TEST_SUITE_P(Screens, CoveredEditorWindow,
                         testing::Values(ScreenMode{800, 600, 16}, ScreenMode{1024, 768, 16},
                                         ScreenMode{1024, 768, 24}),
                         screenModeName);

TEST(EditorWithoutDisplay, SaysTheDisplayModeCannotBeChangedAndEndsWithStatusOne) {
    TemporaryFolder workingFolder;
    LaunchOptions options;
    options.arguments = {EDITOR_PATH};
    options.environment = {
        {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", "x11"}};
    options.workingFolder = workingFolder.path();
    CommandResult result = runCommand(options);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.errors.find("Pelkar_Editor: Display mode cannot be changed (800x600 16bit)"),
              std::string::npos)
        << "standard error: " << result.errors;
}

} // namespace
} // namespace window_test
