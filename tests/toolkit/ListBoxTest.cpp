// The list box: what it paints, and how it answers keys, the mouse, the wheel and its scroll bar.
#include "toolkit/ListBox.h"
#include "ControlTesting.h"
#include "platform/Font.h"
#include "toolkit/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace platform;
using namespace control_testing;

namespace {

// List box, set up as in the file panel: 181 x 165 at (-2, -2) in a 177 x 161 black frame, so
// that in frame coordinates entry i of the first page lies in rows 13 i to 13 i + 12.

std::vector<std::string> Names(int count) {
    // Builds count names, level0.pkr up to level(count - 1).pkr, all different, so a test can
    // check selectedText against an index; a count of 0 gives an empty vector.
    std::vector<std::string> names;
    for (int index = 0; index < count; ++index)
        names.push_back("level" + std::to_string(index) + ".pkr");
    return names;
}

// Fixture that every list test derives from: a window holding a black panel that holds the list,
// with the geometry given above applied in the constructor.
class ListBoxTest : public WithSdl {
protected:
    ListBoxTest() {
        frame.setPosition({0, 0});
        frame.setSize({177, 161});
        // The list is 4 pixels wider and taller than the frame and shifted by -2, so 2 of its
        // columns and rows on each side lie outside the frame's 177 x 161 area.
        list.setPosition({-2, -2});
        list.setSize({181, 165});
    }

    // Starts from an all-magenta bitmap so any pixel the tree leaves unpainted stays magenta, then
    // paints the whole tree from the frame at the origin, clipped to the bitmap's bounds.
    Bitmap paintFrame() const {
        Bitmap bitmap(177, 161, Magenta);
        frame.paintTree(bitmap.target(), {0, 0}, bitmap.target().bounds());
        return bitmap;
    }

    // A point of list coordinates from frame coordinates.
    static Point InList(int x, int y) { return {x + 2, y + 2}; }

    // Builds a left-button press by default; clicks is the count the event carries, 2 for the
    // second press of a double-click.
    void press(Point at, MouseButton button = MouseButton::Left, int clicks = 1) {
        list.dispatchMouseDown({ButtonAction::Press, button, 0, at, clicks});
    }
    void release(Point at, MouseButton button = MouseButton::Left) {
        list.dispatchMouseUp({ButtonAction::Release, button, 0, at, 1});
    }
    // Sends the events in the order a double-click arrives: press, release, a second press with a
    // count of 2, the double-click itself, then the last release, so onDoubleClick runs after the
    // second press has already done its selecting.
    void doubleClick(Point at, MouseButton button = MouseButton::Left) {
        press(at, button);
        release(at, button);
        press(at, button, 2);
        list.dispatchDoubleClick();
        release(at, button);
    }

    // Members are initialised in declaration order, so window must come before frame and frame
    // before list, since each reference is made by addChild on the one before it.
    Window window;
    Panel& frame = window.addChild<Panel>(Rgb565(0, 0, 0));
    ListBox& list = frame.addChild<ListBox>();
};

// Three entries fit without a scroll bar, so the band for entry 1 spans the full frame width.
TEST_F(ListBoxTest, PaintsTheBackgroundAndTheSelectedRowAsABandOfItemHeight) {
    list.setItems({"a.pkr", "b.pkr", "c.pkr"});
    list.setSelectedIndex(1);
    const Bitmap bitmap = paintFrame();

    for (const Point corner : {Point{0, 0}, Point{176, 0}, Point{0, 160}, Point{176, 160}})
        EXPECT_EQ(bitmap.pixel(corner.x, corner.y), Grey) << corner.x << ", " << corner.y;
    // Entry 1 lies in frame rows 13 * 1 = 13 to 25, and both outer columns must be navy there,
    // while rows 12 and 26 just outside stay grey, which pins the band to exactly 13 rows.
    for (int y = 13; y < 26; ++y) {
        EXPECT_EQ(bitmap.pixel(0, y), Navy) << y;
        EXPECT_EQ(bitmap.pixel(176, y), Navy) << y;
    }
    EXPECT_EQ(bitmap.pixel(0, 12), Grey);
    EXPECT_EQ(bitmap.pixel(0, 26), Grey);

    // White letters in the band, silver letters on the other rows, and nothing silver in it.
    bool whiteInBand = false;
    bool silverElsewhere = false;
    // Scans every frame pixel once, collecting both flags and checking that no silver falls in the
    // band.
    for (int y = 0; y < 161; ++y)
        for (int x = 0; x < 177; ++x) {
            const bool inBand = y >= 13 && y < 26;
            whiteInBand |= inBand && bitmap.pixel(x, y) == White;
            silverElsewhere |= !inBand && bitmap.pixel(x, y) == Silver;
            if (inBand) {
                EXPECT_NE(bitmap.pixel(x, y), Silver) << x << ", " << y;
            }
        }
    EXPECT_TRUE(whiteInBand);
    EXPECT_TRUE(silverElsewhere);
}

// Entry 2 lies in frame rows 26 to 38, where the outline is expected.
TEST_F(ListBoxTest, FocusMarksTheSelectedRowWithADottedOutline) {
    list.setItems(Names(3));
    list.setSelectedIndex(2);
    SetFocus(list);
    const Bitmap bitmap = paintFrame();
    // The outline is the bitwise complement of the navy band; the cast keeps that complement in
    // Pixel's type for the comparisons.
    const Pixel inverted = static_cast<Pixel>(~Navy);
    // Every other pixel along the top and the left of the band at rows 26 to 38.
    EXPECT_EQ(bitmap.pixel(0, 26), inverted);
    // Along the top edge the outline alternates from the corner: columns 0 and 2 inverted, column
    // 1 left navy; down the left edge rows 26 and 28 are inverted and row 27 is not.
    EXPECT_EQ(bitmap.pixel(1, 26), Navy);
    EXPECT_EQ(bitmap.pixel(2, 26), inverted);
    EXPECT_EQ(bitmap.pixel(0, 27), Navy);
    EXPECT_EQ(bitmap.pixel(0, 28), inverted);
    EXPECT_EQ(bitmap.pixel(1, 27), Navy) << "inside the outline";
}

// One case: how many entries the list gets, and whether a scroll bar is expected for them.
struct FitCase {
    int count;
    bool scrollBar;
};

// Lets gtest show a failing case by its entry count.
void PrintTo(const FitCase& testCase, std::ostream* stream) {
    *stream << testCase.count;
}

class ListBoxFit : public ListBoxTest, public testing::WithParamInterface<FitCase> {};

// Entries 0 to 11 fill frame rows 0 to 155; entry 12 would need rows 156 to 168 but the frame ends
// at 160, so 12 entries fit and 13 need the bar.
TEST_P(ListBoxFit, ShowsAScrollBarOnlyWhenTheEntriesDoNotFit) {
    list.setItems(Names(GetParam().count));
    list.setSelectedIndex(0);
    EXPECT_EQ(list.hasScrollBar(), GetParam().scrollBar);
    const Bitmap bitmap = paintFrame();
    // Column 176 at mid-height stays background grey only when no bar covers the right edge.
    EXPECT_EQ(bitmap.pixel(176, 80) == Grey, !GetParam().scrollBar);
    // With no entries nothing is selected, so there is no band to check.
    if (GetParam().count == 0)
        return;
    // The bar takes the right 16 columns; the selected row stops at its left edge.
    const int barLeft = 177 - ListBox::ScrollBarWidth;
    // Row 5 lies in entry 0's band; the column just left of the bar is navy either way, while the
    // bar's first column is navy only when no bar is shown.
    EXPECT_EQ(bitmap.pixel(barLeft - 1, 5), Navy);
    EXPECT_EQ(bitmap.pixel(barLeft, 5) == Navy, !GetParam().scrollBar);
}

// The cases sit on both sides of the 12-to-13 boundary, plus empty and much too long, and each is
// named by its count.
INSTANTIATE_TEST_SUITE_P(Counts, ListBoxFit,
                         testing::Values(FitCase{0, false}, FitCase{1, false}, FitCase{12, false},
                                         FitCase{13, true}, FitCase{40, true}),
                         [](const auto& info) { return std::to_string(info.param.count); });

// The name in entry 1 is far wider than the list, and its last letters reach below the baseline,
// so both its right and bottom clipping are exercised.
TEST_F(ListBoxTest, LongNamesAreClippedToTheirRowAndStayOffTheScrollBar) {
    std::vector<std::string> items = Names(20);
    items[1] = std::string(80, 'W') + "_gj";
    list.setItems(items);
    const Bitmap withLongName = paintFrame();
    list.setItems(Names(20));
    const Bitmap withoutLongName = paintFrame();
    // Outside entry 1's rows 13 to 25, and anywhere in the bar's columns, both paintings must
    // match pixel for pixel; ASSERT stops at the first difference.
    for (int y = 0; y < 161; ++y)
        for (int x = 0; x < 177; ++x)
            if (y < 13 || y >= 26 || x >= 177 - ListBox::ScrollBarWidth) {
                ASSERT_EQ(withLongName.pixel(x, y), withoutLongName.pixel(x, y)) << x << ", " << y;
            }
}

// Painted at (5, 5), the list covers x 5 to 185 and y 5 to 169; the clips cut through its middle,
// across its right edge and bar, across its bottom edge, and down to a single pixel. Focus and a
// selected overlong name put the outline and the text under the same test.
TEST_F(ListBoxTest, PaintsNothingOutsideItsClip) {
    std::vector<std::string> items = Names(20);
    items[4] = std::string(60, 'M');
    list.setItems(items);
    list.setSelectedIndex(4);
    SetFocus(list);
    for (const Rect clip : {Rect{30, 30, 60, 40}, Rect{165, 0, 20, 200}, Rect{0, 150, 200, 30},
                            Rect{100, 60, 1, 1}}) {
        Bitmap bitmap(200, 200, Magenta);
        list.paintTree(bitmap.target(), {5, 5}, clip);
        EXPECT_TRUE(UntouchedOutside(bitmap, clip, Magenta))
            << clip.x << ", " << clip.y << ", " << clip.width << ", " << clip.height;
    }
}

// The keys, from a given selection and first row; 20 entries give pages of 12 and a last first
// row of 8.
struct ListKeyCase {
    const char* name;
    int count;
    // Empty means no selection, both before the key and in the expected result.
    std::optional<int> selection;
    int top;
    Key key;
    std::optional<int> expectedSelection;
    int expectedTop;
};

void PrintTo(const ListKeyCase& testCase, std::ostream* stream) {
    *stream << testCase.name;
}

class ListBoxKeys : public ListBoxTest, public testing::WithParamInterface<ListKeyCase> {};

// Each case sets items, selection and first row, sends one key, and checks the new selection and
// first row.
TEST_P(ListBoxKeys, MoveTheSelectionAndKeepItInView) {
    const ListKeyCase& keyCase = GetParam();
    list.setItems(Names(keyCase.count));
    list.setSelectedIndex(keyCase.selection);
    list.setTopIndex(keyCase.top);
    // Confirms the starting first row was taken as given, so the expected top is measured from the
    // case's own start.
    ASSERT_EQ(list.topIndex(), keyCase.top);
    std::vector<Key> seen;
    // Records every key handed on to the owner, including keys the list acts on itself.
    list.onKeyDown = [&](const KeyEvent& event) { seen.push_back(event.key); };

    list.dispatchKeyDown({keyCase.key, 0});
    EXPECT_EQ(list.selectedIndex(), keyCase.expectedSelection);
    EXPECT_EQ(list.topIndex(), keyCase.expectedTop);
    EXPECT_EQ(seen, std::vector<Key>{keyCase.key}) << "the owner sees every key";
}

// In these cases a Page key moves the selection by 11, a page of 12 less one, clamped to 0 and 19:
// 0 to 11, 11 to 22 clamped to 19 with top 19 - 11 = 8, 15 to 4, and 2 to 0. Down from 11 to 12
// needs top 12 - 11 = 1, and Down with no selection takes the top row, 5.
INSTANTIATE_TEST_SUITE_P(
    Keys, ListBoxKeys,
    testing::Values(
        ListKeyCase{"DownWithNoSelectionTakesTheFirstInView", 20, {}, 5, Key::Down, 5, 5},
        ListKeyCase{"UpWithNoSelectionTakesTheFirstInView", 20, {}, 0, Key::Up, 0, 0},
        ListKeyCase{"DownMovesByOne", 20, 3, 0, Key::Down, 4, 0},
        ListKeyCase{"DownPastThePageScrollsByOne", 20, 11, 0, Key::Down, 12, 1},
        ListKeyCase{"UpAboveThePageScrollsBack", 20, 8, 8, Key::Up, 7, 7},
        ListKeyCase{"UpStopsAtTheFirst", 20, 0, 0, Key::Up, 0, 0},
        ListKeyCase{"DownStopsAtTheLast", 3, 2, 0, Key::Down, 2, 0},
        ListKeyCase{"SelectionOutOfViewIsBroughtBack", 20, 2, 8, Key::Down, 3, 3},
        ListKeyCase{"HomeGoesToTheFirst", 20, 19, 8, Key::Home, 0, 0},
        ListKeyCase{"EndGoesToTheLast", 20, 5, 0, Key::End, 19, 8},
        ListKeyCase{"PageDownToTheBottomOfThePage", 20, 0, 0, Key::PageDown, 11, 0},
        ListKeyCase{"PageDownFromTheBottomGoesAPageOn", 20, 11, 0, Key::PageDown, 19, 8},
        ListKeyCase{"PageUpGoesAPageBack", 20, 15, 8, Key::PageUp, 4, 4},
        ListKeyCase{"PageUpStopsAtTheFirst", 20, 2, 0, Key::PageUp, 0, 0},
        ListKeyCase{"EmptyListSelectsNothing", 0, {}, 0, Key::Down, {}, 0},
        ListKeyCase{"OtherKeysChangeNothing", 20, 10, 0, Key::Escape, 10, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Scrolling by the wheel and the scroll bar, which leave the selection alone. In list
// coordinates the bar is at x 163 to 178: up arrow at y 2 to 17, down arrow at y 147 to 162,
// and with 20 entries a thumb 77 high that travels 52 pixels over 8 first rows.
struct ScrollCase {
    // Any action on the list, so one test covers both the wheel and mouse clicks on the bar.
    const char* name;
    int count;
    int top;
    // The track between the arrows runs from y 18 to 146, 129 pixels; less the 77-pixel thumb,
    // that leaves the 52 pixels of travel, about 6.5 pixels per first row.
    std::function<void(ListBox&)> action;
    int expectedTop;
};

void PrintTo(const ScrollCase& testCase, std::ostream* stream) {
    *stream << testCase.name;
}

// Turns the wheel at (50, 50), inside the entries; a positive step is away from the user.
void Wheel(ListBox& list, int steps) {
    list.dispatchWheel({{50, 50}, steps});
}
// A single press and release at the same point, with a click count of 1.
void Click(ListBox& list, Point at) {
    list.dispatchMouseDown({ButtonAction::Press, MouseButton::Left, 0, at, 1});
    list.dispatchMouseUp({ButtonAction::Release, MouseButton::Left, 0, at, 1});
}
// Only one move between press and release, so the case checks where the thumb lands and not the
// path it took.
void DragThumb(ListBox& list, Point from, int toY) {
    list.dispatchMouseDown({ButtonAction::Press, MouseButton::Left, 0, from, 1});
    list.dispatchMouseMove({{from.x, toY}});
    list.dispatchMouseUp({ButtonAction::Release, MouseButton::Left, 0, {from.x, toY}, 1});
}

class ListBoxScrolling : public ListBoxTest, public testing::WithParamInterface<ScrollCase> {};

TEST_P(ListBoxScrolling, MovesTheFirstRowAndNotTheSelection) {
    const ScrollCase& scrollCase = GetParam();
    list.setItems(Names(scrollCase.count));
    // With 20 entries the selection is 10, and it is recorded so the test can check that the
    // scrolling left it alone.
    list.setSelectedIndex(scrollCase.count / 2);
    list.setTopIndex(scrollCase.top);
    const std::optional<int> selection = list.selectedIndex();

    scrollCase.action(list);
    EXPECT_EQ(list.topIndex(), scrollCase.expectedTop);
    EXPECT_EQ(list.selectedIndex(), selection);
}

// The wheel moves three rows a step: -1 from 0 gives 3, -10 asks for 30 and stops at the last
// first row 20 - 12 = 8, and 4 from 2 stops at 0. Five entries all fit, so the wheel does nothing.
INSTANTIATE_TEST_SUITE_P(
    Actions, ListBoxScrolling,
    testing::Values(
        ScrollCase{"WheelTowardsTheUserScrollsDownThree", 20, 0, [](ListBox& l) { Wheel(l, -1); },
                   3},
        ScrollCase{"WheelAwayScrollsUpThree", 20, 5, [](ListBox& l) { Wheel(l, 1); }, 2},
        ScrollCase{"WheelStopsAtTheLastPage", 20, 0, [](ListBox& l) { Wheel(l, -10); }, 8},
        ScrollCase{"WheelStopsAtTheTop", 20, 2, [](ListBox& l) { Wheel(l, 4); }, 0},
        ScrollCase{"WheelDoesNothingWhenAllFit", 5, 0, [](ListBox& l) { Wheel(l, -1); }, 0},
        ScrollCase{"DownArrow", 20, 0,
                   [](ListBox& l) {
                       // y 155 lies in the down arrow, rows 147 to 162.
                       Click(l, {170, 155});
                   },
                   1},
        ScrollCase{"UpArrow", 20, 4,
                   [](ListBox& l) {
                       Click(l, {170, 10});
                   },
                   3},
        ScrollCase{"UpArrowAtTheTop", 20, 0,
                   [](ListBox& l) {
                       // y 3 is in the up arrow, but the first row is already 0.
                       Click(l, {170, 3});
                   },
                   0},
        ScrollCase{"TrackBelowTheThumbPagesDown", 20, 0,
                   [](ListBox& l) {
                       // With top 0 the thumb covers y 18 to 94, so y 120 is below it; a page of
                       // 12 down from 0 stops at 8.
                       Click(l, {170, 120});
                   },
                   8},
        ScrollCase{"TrackAboveTheThumbPagesUp", 40, 28,
                   [](ListBox& l) {
                       // With 40 entries and top 28, the last first row, the thumb sits at the
                       // bottom of the track; a page up gives 28 - 12 = 16.
                       Click(l, {170, 30});
                   },
                   16},
        ScrollCase{"ThumbDraggedToTheEnd", 20, 0,
                   [](ListBox& l) {
                       // y 30 grabs the thumb at rows 18 to 94; moving it the full 52 pixels of
                       // travel reaches row 8.
                       DragThumb(l, {170, 30}, 30 + 52);
                   },
                   8},
        ScrollCase{"ThumbDraggedHalfway", 20, 0,
                   [](ListBox& l) {
                       // Half the travel, 26 pixels, is half of 8 first rows, giving 4.
                       DragThumb(l, {170, 30}, 30 + 26);
                   },
                   4},
        ScrollCase{"ThumbDraggedPastTheTop", 20, 8,
                   [](ListBox& l) {
                       // At top 8 the thumb covers y 70 to 146, so y 100 grabs it; dragging far
                       // above the track clamps at 0.
                       DragThumb(l, {170, 100}, -40);
                   },
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

// Pressing the down arrow also scrolls, so the top is put back to 0 before each painting; what is
// left to differ is how the arrow looks.
TEST_F(ListBoxTest, PressedArrowLooksPressedUntilReleased) {
    list.setItems(Names(20));
    SetFocus(list);
    const Bitmap resting = paintFrame();
    list.dispatchMouseDown({ButtonAction::Press, MouseButton::Left, 0, {170, 155}, 1});
    list.setTopIndex(0); // the look alone, not the scrolling
    const Bitmap pressed = paintFrame();
    list.dispatchMouseUp({ButtonAction::Release, MouseButton::Left, 0, {170, 155}, 1});
    list.setTopIndex(0);
    // The pressed painting differs, and after the release the painting matches the resting one
    // again.
    EXPECT_NE(pressed, resting);
    EXPECT_EQ(paintFrame(), resting);
}

// Presses and double-clicks in list coordinates; the entries' area is x 2 to 162 with a scroll
// bar, 2 to 178 without.
struct PointerCase {
    const char* name;
    int count;
    Point at;
    MouseButton button;
    std::optional<int> expectedSelection;
    int expectedTop;
    // Whether onDoubleClick is expected to run once for the double-click.
    bool doubleClickReported;
};

void PrintTo(const PointerCase& testCase, std::ostream* stream) {
    *stream << testCase.name;
}

class ListBoxPointer : public ListBoxTest, public testing::WithParamInterface<PointerCase> {};

TEST_P(ListBoxPointer, PressSelectsAndDoubleClickInTheEntriesIsReported) {
    const PointerCase& pointerCase = GetParam();
    list.setItems(Names(pointerCase.count));
    int doubleClicks = 0;
    std::optional<int> selectionWhenReported;
    // Records the selection at the moment of the report, to check that the press had already
    // selected.
    list.onDoubleClick = [&] {
        ++doubleClicks;
        selectionWhenReported = list.selectedIndex();
    };
    doubleClick(pointerCase.at, pointerCase.button);
    EXPECT_EQ(list.selectedIndex(), pointerCase.expectedSelection);
    EXPECT_EQ(list.topIndex(), pointerCase.expectedTop);
    EXPECT_EQ(doubleClicks, pointerCase.doubleClickReported ? 1 : 0);
    if (pointerCase.doubleClickReported) {
        EXPECT_EQ(selectionWhenReported, pointerCase.expectedSelection)
            << "the press selects before the double-click is reported";
    }
}

// Entry i lies in list rows 2 + 13 i to 2 + 13 i + 12, so y 34 is in entry 2, and y 67 and 79 are
// entry 5's first and last rows. y 160 is in entry 12, rows 158 to 170, only partly shown, yet the
// top stays 0. Three entries end at y 40, so y 100 selects nothing but is still reported; x 170 is
// in the bar, and the right button neither selects nor reports.
INSTANTIATE_TEST_SUITE_P(
    Presses, ListBoxPointer,
    testing::Values(
        PointerCase{"OnAnEntry", 20, {40, 2 + 2 * 13 + 6}, MouseButton::Left, 2, 0, true},
        PointerCase{"OnTheFirstRowOfAnEntry", 20, {40, 2 + 5 * 13}, MouseButton::Left, 5, 0, true},
        PointerCase{
            "OnTheLastRowOfAnEntry", 20, {40, 2 + 5 * 13 + 12}, MouseButton::Left, 5, 0, true},
        PointerCase{
            "OnThePartlyShownRowWithoutScrolling", 20, {40, 160}, MouseButton::Left, 12, 0, true},
        PointerCase{"BelowTheLastEntry", 3, {40, 100}, MouseButton::Left, {}, 0, true},
        PointerCase{"OnTheScrollBar", 20, {170, 80}, MouseButton::Left, {}, 0, false},
        PointerCase{"WithTheRightButton", 20, {40, 30}, MouseButton::Right, {}, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The press at frame y 134 is in entry 10; moves inside the list select the entry under the
// pointer.
TEST_F(ListBoxTest, DraggingPastTheBottomMovesTheSelectionOnAndScrolls) {
    list.setItems(Names(20));
    press(InList(20, 13 * 10 + 4));
    ASSERT_EQ(list.selectedIndex(), 10);
    list.dispatchMouseMove({InList(20, 13 * 3 + 4)});
    EXPECT_EQ(list.selectedIndex(), 3);
    list.dispatchMouseMove({InList(20, 13 * 11 + 4)});
    EXPECT_EQ(list.selectedIndex(), 11);
    // Two moves below the list carry the selection on to 12 and then 13, with the top at 2, which
    // makes 13 the last full row (13 - 12 + 1).
    list.dispatchMouseMove({InList(20, 300)});
    EXPECT_EQ(list.selectedIndex(), 12);
    list.dispatchMouseMove({InList(20, 301)});
    EXPECT_EQ(list.selectedIndex(), 13);
    EXPECT_EQ(list.topIndex(), 2);
    // After the release, a move back up to entry 5's rows must leave the selection where it is.
    release(InList(20, 301));
    list.dispatchMouseMove({InList(20, 13 * 5)});
    EXPECT_EQ(list.selectedIndex(), 13) << "no tracking after the release";
}

TEST_F(ListBoxTest, NewEntriesComeWithNoSelectionFromTheTop) {
    list.setItems(Names(20));
    list.setSelectedIndex(15);
    ASSERT_EQ(list.selectedText(), "level15.pkr");
    // Selecting 15 has scrolled the list, so the reset of the top to 0 below can be seen.
    ASSERT_GT(list.topIndex(), 0);

    list.setItems(Names(30));
    EXPECT_EQ(list.selectedIndex(), std::nullopt);
    EXPECT_EQ(list.selectedText(), "");
    EXPECT_EQ(list.topIndex(), 0);
    // With 30 entries the last index is 29; 30 is past the end and leaves nothing selected.
    list.setSelectedIndex(30);
    EXPECT_EQ(list.selectedIndex(), std::nullopt) << "no such entry";
}

// Frame y 5 is in entry 0, so the press lands on an entry.
TEST_F(ListBoxTest, PressTakesTheKeyboardFocus) {
    list.setItems(Names(3));
    press(InList(20, 5));
    EXPECT_EQ(window.focusedControl(), &list);
}

} // namespace
