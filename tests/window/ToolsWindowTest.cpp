// The painting tools in a real window: the mark, the frame following the real pointer, a fill
// of the selection seen on the screen and saved, its undo, and cells copied from one running
// editor into another through the X clipboard, and text of another program that is not cells.
#include "WindowFixture.h"

#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace window_test {
namespace {

using layout::Command;

constexpr Rgb yellow{255, 255, 0};

int cellOf(int column, int row) {
    return row * layout::columns + column;
}

class ToolsWindow : public EditorWindowTest {
protected:
    // Whether the screen shows the yellow frame around the cells from (left, top) to (right,
    // bottom): on the grid lines around them, corners included, and not one cell further.
    testing::AssertionResult waitForFrame(int left, int top, int right, int bottom) {
        const Rectangle frame{16 + 32 * left, 11 + 23 * top, 32 * (right - left + 1) + 1,
                              23 * (bottom - top + 1) + 1};
        const Rectangle screen = onScreen(frame);
        return waitForScreen([screen](const RgbImage& shot) {
            const Rectangle lines[] = {{screen.x, screen.y, screen.width, 1},
                                       {screen.x, screen.y + screen.height - 1, screen.width, 1},
                                       {screen.x, screen.y, 1, screen.height},
                                       {screen.x + screen.width - 1, screen.y, 1, screen.height}};
            int onFrame = 0;
            int expected = 0;
            for (const Rectangle& line : lines) {
                onFrame += shot.count(line, yellow);
                expected += line.width * line.height;
            }
            const Rectangle everywhere{0, 0, shot.width(), shot.height()};
            const int total = shot.count(everywhere, yellow);
            // The corners belong to two lines each.
            if (onFrame == expected && total == expected - 4) {
                return testing::AssertionSuccess();
            }
            return testing::AssertionFailure()
                   << onFrame << " of " << expected << " frame pixels yellow, " << total
                   << " yellow pixels on the screen";
        });
    }

    void save(const std::string& name) {
        click(layout::commandButton(Command::Save));
        click(layout::nameField());
        pressKeys("ctrl+a");
        typeText(name);
        pressKeys("Return");
    }
};

TEST_P(ToolsWindow, AMarkedRectangleIsFilledShownSavedAndUndone) {
    ExpectedEditor expected(assetsFolder);
    click(layout::paletteButton(1));
    click(layout::cellClickPoint(0));
    expected.paint(0, 1);
    ASSERT_TRUE(waitForPicture(expected.screen()));
    const ExpectedEditor painted = expected;

    // Type 3, the mark on (2, 1), the pointer to (5, 3): the frame follows it, and back.
    pressKeys("3");
    moveTo(layout::cellClickPoint(cellOf(2, 1)));
    pressKeys("m");
    ASSERT_TRUE(waitForFrame(2, 1, 2, 1)) << "M showed no frame around the marked cell";
    moveTo(layout::cellClickPoint(cellOf(7, 5)));
    ASSERT_TRUE(waitForFrame(2, 1, 7, 5)) << "the frame did not follow the pointer";
    moveTo(layout::cellClickPoint(cellOf(0, 0)));
    ASSERT_TRUE(waitForFrame(0, 0, 2, 1)) << "the frame did not follow the pointer back";
    moveTo(layout::cellClickPoint(cellOf(5, 3)));
    ASSERT_TRUE(waitForFrame(2, 1, 5, 3));

    pressKeys("f");
    pressKeys("Escape");
    for (int row = 1; row <= 3; ++row)
        for (int column = 2; column <= 5; ++column)
            expected.paint(cellOf(column, row), 3);
    ASSERT_TRUE(waitForPicture(expected.screen())) << "F did not fill the selection";

    save("rect.pkr");
    ASSERT_TRUE(waitForPicture(expected.screen())) << "the file panel did not close";
    EXPECT_TRUE(readWholeFile(programFile("rect.pkr")) == expected.levelFile())
        << "rect.pkr does not hold the filled rectangle";

    pressKeys("ctrl+z");
    EXPECT_TRUE(waitForPicture(painted.screen())) << "Ctrl+Z did not take the fill back";
}

TEST_P(ToolsWindow, CellsCopiedInOneEditorPasteIntoAnotherThroughTheClipboard) {
    ExpectedEditor first(assetsFolder);
    click(layout::paletteButton(2));
    click(layout::cellClickPoint(cellOf(1, 1)));
    click(layout::paletteButton(4));
    click(layout::cellClickPoint(cellOf(2, 2)));
    first.paint(cellOf(1, 1), 2);
    first.paint(cellOf(2, 2), 4);
    ASSERT_TRUE(waitForPicture(first.screen()));
    // The 2 x 2 cells from (1, 1) to (2, 2) onto the clipboard.
    moveTo(layout::cellClickPoint(cellOf(1, 1)));
    pressKeys("m");
    moveTo(layout::cellClickPoint(cellOf(2, 2)));
    ASSERT_TRUE(waitForFrame(1, 1, 2, 2));
    pressKeys("ctrl+c");
    pressKeys("Escape");
    ASSERT_TRUE(waitForPicture(first.screen()));

    // The second editor comes up over the first, with an empty level.
    startSecondEditor();
    ExpectedEditor second(assetsFolder);
    ASSERT_TRUE(waitForPicture(second.screen())) << "the second editor did not show";
    moveTo(layout::cellClickPoint(cellOf(22, 9)));
    pressKeys("ctrl+v");
    second.paint(cellOf(22, 9), 2);
    second.paint(cellOf(23, 10), 4);
    ASSERT_TRUE(waitForPicture(second.screen())) << "Ctrl+V did not paste the copied cells";
    // Pasted again at the right edge: cut off there.
    moveTo(layout::cellClickPoint(cellOf(23, 0)));
    pressKeys("ctrl+v");
    second.paint(cellOf(23, 0), 2);
    EXPECT_TRUE(waitForPicture(second.screen())) << "the paste at the edge was not cut off";
}

// Text another program puts on the clipboard is read whole, not up to a NUL in it: rows of cells
// paste, the same rows with a NUL among them or followed by binary data change nothing. Each
// text waits on the clipboard until a paste of good rows after it shows, so the one before it
// has been taken too.
TEST_P(ToolsWindow, ClipboardTextWithANulOrBinaryDataIsNotCells) {
    if (std::string_view(EDITOR_LAUNCHER) != "")
        GTEST_SKIP() << "the Windows clipboard's text ends at its first NUL, by definition";
    ExpectedEditor expected(assetsFolder);
    ASSERT_TRUE(waitForPicture(expected.screen()));
    std::vector<std::unique_ptr<ChildProcess>> owners;
    const auto pasteAt = [&](int cell, const std::string& bytes) {
        const std::string name = "clipboard-" + std::to_string(owners.size());
        writeWholeFile(programFile(name), bytes);
        LaunchOptions options;
        options.arguments = {CLIPBOARD_OWNER_PATH, programFile(name).string()};
        options.environment = {{"DISPLAY", serverDisplay()}};
        options.outputFile = programFile(name + ".out");
        owners.push_back(std::make_unique<ChildProcess>(options));
        for (int wait = 0; wait < 100 && readWholeFile(programFile(name + ".out")) != "ready\n";
             ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(readWholeFile(programFile(name + ".out")), "ready\n");
        moveTo(layout::cellClickPoint(cell));
        pressKeys("ctrl+v");
    };
    pasteAt(cellOf(3, 3), std::string("12\0 3400\n", 9));
    pasteAt(cellOf(10, 5), "4\n");
    expected.paint(cellOf(10, 5), 4);
    ASSERT_TRUE(waitForPicture(expected.screen())) << "the rows with a NUL changed cells";
    pasteAt(cellOf(3, 3), std::string("12\n34\n#\x01\0\x7f", 9));
    pasteAt(cellOf(0, 0), "{9}3\n");
    expected.paint(cellOf(1, 0), 3);
    EXPECT_TRUE(waitForPicture(expected.screen())) << "the rows followed by binary data pasted";
    // The editor's own copy, which it answers itself while it reads the clipboard.
    moveTo(layout::cellClickPoint(cellOf(10, 5)));
    pressKeys("m");
    pressKeys("ctrl+c");
    pressKeys("Escape");
    moveTo(layout::cellClickPoint(cellOf(20, 8)));
    pressKeys("ctrl+v");
    expected.paint(cellOf(20, 8), 4);
    EXPECT_TRUE(waitForPicture(expected.screen())) << "the editor's own copy did not paste";
}

INSTANTIATE_TEST_SUITE_P(Screens, ToolsWindow,
                         testing::Values(ScreenMode{800, 600, 16}, ScreenMode{1024, 768, 24}),
                         screenModeName);

} // namespace
} // namespace window_test
