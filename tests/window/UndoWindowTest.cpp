// Undo, redo and the tile keys in a real window: real key events through xdotool, checked from
// screenshots and from the level file saved afterwards.
#include "WindowFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace window_test {
namespace {

using layout::Command;

class UndoWindow : public EditorWindowTest {
protected:
    void paint(int cell, int type) {
        click(layout::paletteButton(type));
        click(layout::cellClickPoint(cell));
    }
};

TEST_P(UndoWindow, UndoBringsTilesBackAndTheKeysChooseTheType) {
    ExpectedEditor expected(assetsFolder);
    paint(0, 1);
    paint(30, 2);
    paint(100, 4);
    expected.paint(0, 1);
    expected.paint(30, 2);
    expected.paint(100, 4);
    ASSERT_TRUE(waitForPicture(expected.screen()));
    const ExpectedEditor painted = expected;

    click(layout::commandButton(Command::New));
    expected.clear();
    ASSERT_TRUE(waitForPicture(expected.screen())) << "New left tiles on the screen";

    pressKeys("ctrl+z");
    expected = painted;
    ASSERT_TRUE(waitForPicture(expected.screen())) << "undo did not bring the three tiles back";

    // Once more: the last tile goes. Save keeps the two others.
    pressKeys("ctrl+z");
    expected.paint(100, 0);
    ASSERT_TRUE(waitForPicture(expected.screen())) << "undo did not take back the last tile";
    click(layout::commandButton(Command::Save));
    click(layout::nameField());
    pressKeys("ctrl+a");
    typeText("two.pkr");
    pressKeys("Return");
    ASSERT_TRUE(waitForPicture(expected.screen())) << "the file panel did not close";
    EXPECT_TRUE(readWholeFile(programFile("two.pkr")) == expected.levelFile())
        << "two.pkr does not hold the two tiles left";

    // Key 3, then a press: type 3 is painted.
    pressKeys("3");
    click(layout::cellClickPoint(50));
    expected.paint(50, 3);
    ASSERT_TRUE(waitForPicture(expected.screen())) << "key 3 did not choose type 3";

    // The pointer rests over cell 50: Q takes its type 3 back after key 1 chose type 1, and the
    // next press paints 3.
    pressKeys("1");
    pressKeys("q");
    click(layout::cellClickPoint(60));
    expected.paint(60, 3);
    EXPECT_TRUE(waitForPicture(expected.screen())) << "Q did not take the type under the pointer";
}

INSTANTIATE_TEST_SUITE_P(Screens, UndoWindow,
                         testing::Values(ScreenMode{800, 600, 16}, ScreenMode{1024, 768, 24}),
                         screenModeName);

} // namespace
} // namespace window_test
