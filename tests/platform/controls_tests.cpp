// The font, the list box and the one-line edit field: what they draw, pixel by pixel where it
// matters, and how they answer keys, the mouse, the wheel and the clipboard.
#include "HeapInUse.h"
#include "assets/Assets.h"
#include "platform/Clipboard.h"
#include "platform/Font.h"
#include "platform/LineEdit.h"
#include "platform/ListBox.h"
#include "platform/Sdl.h"
#include "platform/Utf8.h"
#include "platform/Window.h"
#include "platform/WordWrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

using namespace platform;

namespace {

// Grey is the background the list box and the edit field paint, so the tests expect it at their
// corners.
constexpr Pixel Grey = Rgb565(120, 120, 120);
// Silver is the colour the tests expect for entry and field text that is not selected.
constexpr Pixel Silver = Rgb565(192, 192, 192);
// Navy is the selected row's band and the selected text's background in the tests below.
constexpr Pixel Navy = Rgb565(0, 0, 128);
constexpr Pixel White = Rgb565(255, 255, 255);
// Magenta fills each canvas before painting. The controls are not expected to paint this colour,
// so any pixel still magenta was left untouched.
constexpr Pixel Magenta = Rgb565(255, 0, 255);
// Modifiers is a mask, so these single flags combine with |, as in ControlKey | ShiftKey.
constexpr Modifiers ShiftKey = static_cast<Modifiers>(Modifier::Shift);
constexpr Modifiers ControlKey = static_cast<Modifiers>(Modifier::Control);

// SDL's video (for the clipboard) and font subsystems for each suite.
class WithSdl : public testing::Test {
protected:
    // Each suite derived from WithSdl opens a session before its first test and closes it after
    // its last. The static pointer lets every test in that suite share the one session.
    static void SetUpTestSuite() { s_session = std::make_unique<SdlSession>(); }
    static void TearDownTestSuite() { s_session.reset(); }

private:
    static inline std::unique_ptr<SdlSession> s_session;
};

// Scans row by row and returns matches in that order. The tests mostly ask only whether the list
// is empty.
std::vector<Point> PixelsOf(const Bitmap& bitmap, Pixel colour) {
    std::vector<Point> found;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (bitmap.pixel(x, y) == colour)
                found.push_back({x, y});
    return found;
}

// The smallest rectangle around every pixel that is not `background`.
Rect InkBounds(const Bitmap& bitmap, Pixel background) {
    // The bounds start inverted, with left and top at the far edge and right and bottom at zero,
    // so the first inked pixel sets all four. With no ink, right stays 0, which is not greater
    // than left, and an empty Rect comes back.
    int left = bitmap.width(), top = bitmap.height(), right = 0, bottom = 0;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (bitmap.pixel(x, y) != background) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
    // Right and bottom are one past the last inked column and row, so a single pixel at (3, 4)
    // gives Rect{3, 4, 1, 1}.
    return right > left ? Rect{left, top, right - left, bottom - top} : Rect{};
}

// Every pixel outside `area` still has the colour `colour`.
::testing::AssertionResult UntouchedOutside(const Bitmap& bitmap, Rect area, Pixel colour) {
    // Stops at the first pixel that differs and names it, so a failure shows where painting
    // strayed.
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (!area.contains({x, y}) && bitmap.pixel(x, y) != colour)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") drawn";
    return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------------------------
// Font

class FontTest : public WithSdl {};

TEST_F(FontTest, InkIsTheTextColourWhereCoveredAndAMixAtTheEdges) {
    // Red ink on grey, so the share of ink in each pixel can be read from how far red rose and
    // green fell.
    Bitmap bitmap(80, 20, Grey);
    const Pixel red = Rgb565(255, 0, 0);
    Font::Default().drawText(bitmap.target(), {2, 2}, "Wave", red, bitmap.target().bounds());

    EXPECT_FALSE(PixelsOf(bitmap, red).empty());
    // The reference is the grey read back from the bitmap, not the 120 that was asked for, so the
    // rounding of the pixel format cancels out.
    const Rgb below = RgbFromPixel(Grey);
    int mixed = 0;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            const Rgb colour = RgbFromPixel(bitmap.pixel(x, y));
            // Pixels that are neither background nor pure ink are the partly covered edges counted
            // below.
            if (bitmap.pixel(x, y) != Grey && bitmap.pixel(x, y) != red)
                ++mixed;
            // Red rises from the grey towards full while green and blue fall towards none.
            EXPECT_GE(colour.red, below.red - 8) << x << ", " << y;
            EXPECT_LE(colour.green, below.green + 4) << x << ", " << y;
            EXPECT_LE(colour.blue, below.blue + 8) << x << ", " << y;
            // Blending red over grey at coverage a raises red by a(255 - grey red) and lowers
            // green by a·grey green. Cross-multiplying cancels a, so both products should match
            // for every pixel. The margin of 255 × 12 absorbs the pixel format's rounding.
            const int towardsRed = colour.red - below.red;
            const int awayFromGrey = below.green - colour.green;
            EXPECT_NEAR(towardsRed * below.green, awayFromGrey * (255 - below.red), 255 * 12)
                << x << ", " << y;
        }
    EXPECT_GT(mixed, 0) << "antialiased edges";
}

// A clip case: where the text starts and the clip rectangle, both in target coordinates and
// allowed to reach outside the 60 x 30 target.
struct ClipCase {
    const char* name;
    Point topLeft;
    Rect clip;
};

// GoogleTest uses this to print the case by its name when a parameterised test fails.
void PrintTo(const ClipCase& testCase, std::ostream* stream) {
    *stream << testCase.name;
}

class FontClip : public FontTest, public testing::WithParamInterface<ClipCase> {};

// The allowed area is the clip cut down to the target. Any pixel outside it must keep its magenta,
// and some white must show so that clipping has not removed everything.
TEST_P(FontClip, DrawsOnlyInsideTheClipAndTheTarget) {
    const ClipCase& clipCase = GetParam();
    Bitmap bitmap(60, 30, Magenta);
    Font::Default().drawText(bitmap.target(), clipCase.topLeft, "Wide glyphs_", White,
                             clipCase.clip);
    const Rect allowed = clipCase.clip.intersected(bitmap.target().bounds());
    EXPECT_TRUE(UntouchedOutside(bitmap, allowed, Magenta));
    EXPECT_FALSE(PixelsOf(bitmap, White).empty()) << "the visible part is drawn";
}

// Only the first case keeps the clip inside the target. The others start the text left of or above
// it, run it past its bottom right, or start the clip above it.
INSTANTIATE_TEST_SUITE_P(
    Clips, FontClip,
    testing::Values(ClipCase{"InnerRectangle", {0, 5}, {10, 8, 20, 6}},
                    ClipCase{"TextStartsLeftOfTheTarget", {-25, 0}, {-100, -100, 300, 300}},
                    ClipCase{"TextRunsPastTheBottomRight", {40, 22}, {0, 0, 200, 200}},
                    ClipCase{"ClipStartsAboveTheTarget", {5, -6}, {0, -10, 60, 14}}),
    [](const auto& info) { return std::string(info.param.name); });

// The measured width may differ from the ink by one column on either side for the antialiased
// edges. Vertically, the ink must stay between the font's inkTop and inkBottom rows below the
// drawing point.
TEST_F(FontTest, InkStaysWithinTheMeasuredWidthAndTheInkRows) {
    const Font& font = Font::Default();
    // Each string is copied into `text`, so the loop body works on a std::string it owns.
    for (const std::string text : {"MyLev.pkr", "Ägypten_gq|", "W", "x y"}) {
        Bitmap bitmap(120, 30, Grey);
        font.drawText(bitmap.target(), {10, 5}, text, White, bitmap.target().bounds());
        const Rect ink = InkBounds(bitmap, Grey);
        ASSERT_FALSE(ink.isEmpty()) << text;
        EXPECT_GE(ink.x, 10 - 1) << text;
        EXPECT_LE(ink.right(), 10 + font.textWidth(text) + 1) << text;
        EXPECT_GE(ink.y, 5 + font.inkTop()) << text;
        EXPECT_LE(ink.bottom(), 5 + font.inkBottom()) << text;
    }
    // An empty string measures zero, and a longer string measures wider than its prefix.
    EXPECT_EQ(font.textWidth(""), 0);
    EXPECT_GT(font.textWidth("ab"), font.textWidth("a"));
}

// The text is drawn at boxTop plus centredLineTop(boxHeight). The ink must then fit the box, and
// its gaps above and below may differ by at most one row. Heights 13 and 20 try an odd and an even
// box.
TEST_F(FontTest, CentredLineKeepsEveryLetterInsideTheBox) {
    const Font& font = Font::Default();
    for (const int boxHeight : {13, 20}) {
        Bitmap bitmap(120, 40, Grey);
        const int boxTop = 10;
        // The letters reach both above the capitals and below the baseline, so the ink takes up
        // the font's full height.
        font.drawText(bitmap.target(), {4, boxTop + font.centredLineTop(boxHeight)}, "ÄÖgjy_|",
                      White, bitmap.target().bounds());
        const Rect ink = InkBounds(bitmap, Grey);
        EXPECT_GE(ink.y, boxTop) << boxHeight;
        EXPECT_LE(ink.bottom(), boxTop + boxHeight) << boxHeight;
        EXPECT_LE(std::abs((ink.y - boxTop) - (boxTop + boxHeight - ink.bottom())), 1)
            << "centred in a box " << boxHeight << " high";
    }
}

TEST_F(FontTest, RepeatedDrawingGivesTheSamePixelsWhateverWasDrawnBetween) {
    const Font& font = Font::Default();
    // Each call paints a fresh bitmap, so the results differ only by what the font produces.
    const auto draw = [&](std::string_view text, Pixel colour) {
        Bitmap bitmap(100, 16, Grey);
        font.drawText(bitmap.target(), {1, 1}, text, colour, bitmap.target().bounds());
        return bitmap;
    };
    const Bitmap first = draw("cached text", Silver);
    const Bitmap otherColour = draw("cached text", Navy);
    // The same text in another colour must give other pixels, or the last assertion could pass on
    // a stale rendering.
    EXPECT_NE(first, otherColour);
    EXPECT_FALSE(PixelsOf(otherColour, Navy).empty());
    // Enough other strings to push the first one out of any small cache.
    for (int index = 0; index < 300; ++index)
        draw("line " + std::to_string(index), White);
    // Bitmaps compare pixel by pixel, so the redrawn text must match the first drawing exactly
    // after 300 other texts.
    EXPECT_EQ(draw("cached text", Silver), first);
}

TEST_F(FontTest, KeptRenderingsStayWithinTheirByteBoundWhateverIsDrawn) {
    // What the font really holds is measured on the heap beside it: the coverage and the texts
    // it keeps, with a little room for the bookkeeping of the entries it keeps.
    Font font(assets::Find("DejaVuSans.ttf"), 11);
    Bitmap bitmap(150, 16, Grey);
    // A text of the field's maximum length, so each drawing here is as large as a name field can
    // ask for.
    std::string text(LineEdit::MaximumLength, 'w');
    // The 64 KiB of bookkeeping allowance is counted on top of Font::CacheCapacity in both bounds
    // below.
    const std::size_t bookkeeping = 64 * 1024;
    // The bitmap and the text are allocated before the baseline, so only what drawing adds counts
    // as held.
    const std::size_t before = heap_use::BytesInUse();
    const auto held = [&] { return heap_use::BytesInUse() - before; };
    // Every edit of a full name field is a new 4,096-letter text to draw, about 400 KB of
    // coverage each.
    std::size_t mostHeld = 0;
    // Each pass overwrites a new position with 'M'. None of the 200 texts equals an earlier one,
    // so no drawing can be answered from what is already kept.
    for (int edit = 0; edit < 200; ++edit) {
        text[static_cast<std::size_t>(edit) % text.size()] = 'M';
        font.drawText(bitmap.target(), {1, 1}, text, White, bitmap.target().bounds());
        // The peak is taken after every drawing, so the bound must hold at each step, not only at
        // the end.
        mostHeld = std::max(mostHeld, held());
    }
    EXPECT_LE(mostHeld, Font::CacheCapacity + bookkeeping);
    // More than 100,000 bytes still held shows the font keeps renderings rather than freeing each
    // one at once.
    EXPECT_GT(held(), 100'000u) << "the last renderings are kept";
    EXPECT_FALSE(PixelsOf(bitmap, White).empty());
    // Short texts share the room: hundreds of them are kept together.
    for (int index = 0; index < 300; ++index) {
        // Hundreds of short distinct texts test the same byte bound with many small entries
        // instead of a few large ones.
        font.drawText(bitmap.target(), {1, 1}, "entry " + std::to_string(index), White,
                      bitmap.target().bounds());
        mostHeld = std::max(mostHeld, held());
    }
    EXPECT_LE(mostHeld, Font::CacheCapacity + bookkeeping);
}

// The font is built while a session is open and drawn with after the session has been reset. It
// must still draw and measure.
TEST(FontLifetime, FontKeepsWorkingAfterTheSessionEndsAndClosesCleanly) {
    std::optional<SdlSession> session;
    session.emplace();
    Font font(assets::Find("DejaVuSans.ttf"), 11);
    session.reset();
    Bitmap bitmap(60, 16, Grey);
    font.drawText(bitmap.target(), {0, 0}, "still here", White, bitmap.target().bounds());
    EXPECT_FALSE(PixelsOf(bitmap, White).empty());
    EXPECT_GT(font.textWidth("still here"), 0);
}

// Both the filler bytes and an empty span must throw std::runtime_error instead of yielding a
// font.
TEST(FontLifetime, RejectsBytesThatAreNoFont) {
    SdlSession session;
    const std::vector<unsigned char> garbage(2000, 0x5a);
    EXPECT_THROW(Font(garbage, 11), std::runtime_error);
    EXPECT_THROW(Font(std::span<const unsigned char>(), 11), std::runtime_error);
}

// Lines are made of one repeated letter so that their widths are exact multiples.
struct WrapCase {
    // Names the case when its parameterised test fails.
    const char* name;
    std::string text;
    // The width limit is font.textWidth(widthOf), so an empty widthOf gives a limit of zero.
    std::string widthOf; // the lines may be as wide as this text
    std::vector<std::string> expected;
};

void PrintTo(const WrapCase& testCase, std::ostream* stream) {
    *stream << testCase.name;
}

class TextWrapping : public FontTest, public testing::WithParamInterface<WrapCase> {};

// WrapText returns the lines as strings. The expected vectors compare whole lines, including empty
// ones.
TEST_P(TextWrapping, BreaksAtSpacesInsideLongWordsAndAtLineBreaks) {
    const Font& font = Font::Default();
    EXPECT_EQ(WrapText(font, GetParam().text, font.textWidth(GetParam().widthOf)),
              GetParam().expected);
}

// Examples with a width of "xxxx": "xx xxxxxx" gives "xx", then the word cut into "xxxx" and "xx".
// A zero width still gives one letter per line, so wrapping always moves on. In "xx\nxx\r\n\nxx",
// "\r\n" counts as one break and the lone "\n" adds an empty line.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextWrapping,
    testing::Values(
        WrapCase{"EmptyTextHasNoLines", "", "xxxx", {}},
        WrapCase{"FitsOnOneLine", "xx xx", "xx xx", {"xx xx"}},
        WrapCase{"BreaksAtTheLastSpaceThatFits", "xx xx xx", "xx xx", {"xx xx", "xx"}},
        WrapCase{"CutsAWordTooLongForALine", "xxxxxxxxxx", "xxxx", {"xxxx", "xxxx", "xx"}},
        WrapCase{"LongWordStartsOnANewLine", "xx xxxxxx", "xxxx", {"xx", "xxxx", "xx"}},
        WrapCase{"KeepsOneLetterOnLinesNarrowerThanIt", "xxx", "", {"x", "x", "x"}},
        WrapCase{"CutsBetweenMultiByteLetters", "ääääää", "ää", {"ää", "ää", "ää"}},
        WrapCase{"HonoursLineBreaks", "xx\nxx\r\n\nxx", "xxxxxxxx", {"xx", "xx", "", "xx"}},
        WrapCase{"SpacesAtABreakAreDropped", "xx    xx", "xxx", {"xx", "xx"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// List box, set up as in the file panel: 181 x 165 at (-2, -2) in a 177 x 161 black frame, so
// that in frame coordinates entry i of the first page lies in rows 13 i to 13 i + 12.

std::vector<std::string> Names(int count) {
    // Entry i is named "level<i>.pkr". The names differ, so a wrong row shows up as wrong text.
    std::vector<std::string> names;
    for (int index = 0; index < count; ++index)
        names.push_back("level" + std::to_string(index) + ".pkr");
    return names;
}

// The list is 4 pixels wider and higher than its frame and starts 2 pixels up and left. Its outer
// 2 pixels on every side therefore fall outside the frame and are clipped away.
class ListBoxTest : public WithSdl {
protected:
    ListBoxTest() {
        frame.setPosition({0, 0});
        frame.setSize({177, 161});
        list.setPosition({-2, -2});
        list.setSize({181, 165});
    }

    // The frame paints itself and then the list, so the bitmap shows what the file panel would
    // show. Any magenta left over marks an unpainted pixel.
    Bitmap paintFrame() const {
        Bitmap bitmap(177, 161, Magenta);
        frame.paintTree(bitmap.target(), {0, 0}, bitmap.target().bounds());
        return bitmap;
    }

    // A point of list coordinates from frame coordinates.
    static Point InList(int x, int y) { return {x + 2, y + 2}; }

    // Presses carry no modifiers. The click count defaults to 1, and a count of 2 marks the second
    // press of a double-click.
    void press(Point at, MouseButton button = MouseButton::Left, int clicks = 1) {
        list.dispatchMouseDown({ButtonAction::Press, button, 0, at, clicks});
    }
    void release(Point at, MouseButton button = MouseButton::Left) {
        list.dispatchMouseUp({ButtonAction::Release, button, 0, at, 1});
    }
    // dispatchDoubleClick comes after the second press and before its release. The second press
    // has therefore already acted on the selection when the double-click is reported, which the
    // pointer test checks.
    void doubleClick(Point at, MouseButton button = MouseButton::Left) {
        press(at, button);
        release(at, button);
        press(at, button, 2);
        list.dispatchDoubleClick();
        release(at, button);
    }

    // Declared in this order because each initialiser uses the member before it: the frame is
    // added to the window, and the list to the frame.
    Window window;
    Panel& frame = window.addChild<Panel>(Rgb565(0, 0, 0));
    ListBox& list = frame.addChild<ListBox>();
};

// Selecting entry 1 puts the band at frame rows 13 to 25, from 13 × 1 to 13 × 1 + 12. Rows 12 and
// 26 just outside must stay grey.
TEST_F(ListBoxTest, PaintsTheBackgroundAndTheSelectedRowAsABandOfItemHeight) {
    list.setItems({"a.pkr", "b.pkr", "c.pkr"});
    list.setSelectedIndex(1);
    const Bitmap bitmap = paintFrame();

    // The frame's four corners show the list's grey background, since the list covers the whole
    // frame.
    for (const Point corner : {Point{0, 0}, Point{176, 0}, Point{0, 160}, Point{176, 160}})
        EXPECT_EQ(bitmap.pixel(corner.x, corner.y), Grey) << corner.x << ", " << corner.y;
    for (int y = 13; y < 26; ++y) {
        EXPECT_EQ(bitmap.pixel(0, y), Navy) << y;
        EXPECT_EQ(bitmap.pixel(176, y), Navy) << y;
    }
    EXPECT_EQ(bitmap.pixel(0, 12), Grey);
    EXPECT_EQ(bitmap.pixel(0, 26), Grey);

    // White letters in the band, silver letters on the other rows, and nothing silver in it.
    bool whiteInBand = false;
    bool silverElsewhere = false;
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

TEST_F(ListBoxTest, FocusMarksTheSelectedRowWithADottedOutline) {
    list.setItems(Names(3));
    list.setSelectedIndex(2);
    SetFocus(list);
    const Bitmap bitmap = paintFrame();
    // The outline's dots are the band colour with every bit flipped.
    const Pixel inverted = static_cast<Pixel>(~Navy);
    // Every other pixel along the top and the left of the band at rows 26 to 38.
    EXPECT_EQ(bitmap.pixel(0, 26), inverted);
    EXPECT_EQ(bitmap.pixel(1, 26), Navy);
    EXPECT_EQ(bitmap.pixel(2, 26), inverted);
    EXPECT_EQ(bitmap.pixel(0, 27), Navy);
    EXPECT_EQ(bitmap.pixel(0, 28), inverted);
    EXPECT_EQ(bitmap.pixel(1, 27), Navy) << "inside the outline";
}

// How many entries, and whether they should need a scroll bar.
struct FitCase {
    int count;
    bool scrollBar;
};

void PrintTo(const FitCase& testCase, std::ostream* stream) {
    *stream << testCase.count;
}

class ListBoxFit : public ListBoxTest, public testing::WithParamInterface<FitCase> {};

// Twelve entries take 12 × 13 = 156 rows and fit the 161-row frame, while a thirteenth would end
// at row 168. So 12 entries show no bar and 13 show one.
TEST_P(ListBoxFit, ShowsAScrollBarOnlyWhenTheEntriesDoNotFit) {
    list.setItems(Names(GetParam().count));
    list.setSelectedIndex(0);
    EXPECT_EQ(list.hasScrollBar(), GetParam().scrollBar);
    const Bitmap bitmap = paintFrame();
    // Column 176 at mid-height lies on the bar when there is one, and on the grey background
    // otherwise.
    EXPECT_EQ(bitmap.pixel(176, 80) == Grey, !GetParam().scrollBar);
    // With no entries there is no selected row whose band could be checked.
    if (GetParam().count == 0)
        return;
    // The bar takes the right 16 columns; the selected row stops at its left edge.
    const int barLeft = 177 - ListBox::ScrollBarWidth;
    // With a 16-column bar the band ends at column 160 and the bar starts at 161. Without a bar
    // the band runs on into column 161.
    EXPECT_EQ(bitmap.pixel(barLeft - 1, 5), Navy);
    EXPECT_EQ(bitmap.pixel(barLeft, 5) == Navy, !GetParam().scrollBar);
}

INSTANTIATE_TEST_SUITE_P(Counts, ListBoxFit,
                         testing::Values(FitCase{0, false}, FitCase{1, false}, FitCase{12, false},
                                         FitCase{13, true}, FitCase{40, true}),
                         [](const auto& info) { return std::to_string(info.param.count); });

// A name far wider than the list goes in row 1. Every pixel outside rows 13 to 25, and every pixel
// on the scroll bar, must then match the paint of the same list without it.
TEST_F(ListBoxTest, LongNamesAreClippedToTheirRowAndStayOffTheScrollBar) {
    std::vector<std::string> items = Names(20);
    items[1] = std::string(80, 'W') + "_gj";
    list.setItems(items);
    const Bitmap withLongName = paintFrame();
    list.setItems(Names(20));
    const Bitmap withoutLongName = paintFrame();
    for (int y = 0; y < 161; ++y)
        for (int x = 0; x < 177; ++x)
            if (y < 13 || y >= 26 || x >= 177 - ListBox::ScrollBarWidth) {
                // ASSERT stops at the first difference, so a long name that spills out reports one
                // pixel instead of thousands.
                ASSERT_EQ(withLongName.pixel(x, y), withoutLongName.pixel(x, y)) << x << ", " << y;
            }
}

// The list paints at offset (5, 5) through four clips: one inside, two that reach past the list's
// edges, and a single pixel. Nothing outside a clip may change.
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
    // Names the key case when its parameterised test fails.
    const char* name;
    int count;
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

// The selection and first row are set directly, then one key is sent. The test checks both values
// and that the key reached onKeyDown exactly once.
TEST_P(ListBoxKeys, MoveTheSelectionAndKeepItInView) {
    const ListKeyCase& keyCase = GetParam();
    list.setItems(Names(keyCase.count));
    list.setSelectedIndex(keyCase.selection);
    list.setTopIndex(keyCase.top);
    // Fails early if setTopIndex adjusted the requested first row, since the expected values
    // assume it as given.
    ASSERT_EQ(list.topIndex(), keyCase.top);
    std::vector<Key> seen;
    list.onKeyDown = [&](const KeyEvent& event) { seen.push_back(event.key); };

    list.dispatchKeyDown({keyCase.key, 0});
    EXPECT_EQ(list.selectedIndex(), keyCase.expectedSelection);
    EXPECT_EQ(list.topIndex(), keyCase.expectedTop);
    // Escape changes nothing in the list but must still be passed on, like every key.
    EXPECT_EQ(seen, std::vector<Key>{keyCase.key}) << "the owner sees every key";
}

// With 20 entries: Down from 11 at top 0 selects 12 and scrolls to top 1. PageDown from 0 and
// PageUp from 15 both move 11 entries. End selects 19 with top 8. A selection out of view, 2 at
// top 8, moves to 3 and becomes the first row.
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
    // Names the scroll case when its parameterised test fails.
    const char* name;
    int count;
    int top;
    // The action drives the list. The case then states only the first row it must leave.
    std::function<void(ListBox&)> action;
    int expectedTop;
};

void PrintTo(const ScrollCase& testCase, std::ostream* stream) {
    *stream << testCase.name;
}

// The pointer at (50, 50) lies over the entries, so only the number of steps matters.
void Wheel(ListBox& list, int steps) {
    list.dispatchWheel({{50, 50}, steps});
}
// A full press and release at one point, as a click on the scroll bar.
void Click(ListBox& list, Point at) {
    list.dispatchMouseDown({ButtonAction::Press, MouseButton::Left, 0, at, 1});
    list.dispatchMouseUp({ButtonAction::Release, MouseButton::Left, 0, at, 1});
}
// A single move straight to the target row, then the release there, so the thumb's position
// follows from one jump.
void DragThumb(ListBox& list, Point from, int toY) {
    list.dispatchMouseDown({ButtonAction::Press, MouseButton::Left, 0, from, 1});
    list.dispatchMouseMove({{from.x, toY}});
    list.dispatchMouseUp({ButtonAction::Release, MouseButton::Left, 0, {from.x, toY}, 1});
}

class ListBoxScrolling : public ListBoxTest, public testing::WithParamInterface<ScrollCase> {};

// The selection sits mid-list and is recorded before the action, and it must be unchanged
// afterwards.
TEST_P(ListBoxScrolling, MovesTheFirstRowAndNotTheSelection) {
    const ScrollCase& scrollCase = GetParam();
    list.setItems(Names(scrollCase.count));
    list.setSelectedIndex(scrollCase.count / 2);
    list.setTopIndex(scrollCase.top);
    const std::optional<int> selection = list.selectedIndex();

    scrollCase.action(list);
    EXPECT_EQ(list.topIndex(), scrollCase.expectedTop);
    EXPECT_EQ(list.selectedIndex(), selection);
}

// One wheel step moves three rows, and -10 would move 30 but stops at the last first row, 8.
// Paging by the track moves 12 rows: 0 goes to 8 after the clamp, and 28 goes to 16 with 40
// entries. Dragging the thumb 26 of its 52 pixels gives row 4.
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
                       Click(l, {170, 3});
                   },
                   0},
        ScrollCase{"TrackBelowTheThumbPagesDown", 20, 0,
                   [](ListBox& l) {
                       Click(l, {170, 120});
                   },
                   8},
        ScrollCase{"TrackAboveTheThumbPagesUp", 40, 28,
                   [](ListBox& l) {
                       Click(l, {170, 30});
                   },
                   16},
        ScrollCase{"ThumbDraggedToTheEnd", 20, 0,
                   [](ListBox& l) {
                       DragThumb(l, {170, 30}, 30 + 52);
                   },
                   8},
        ScrollCase{"ThumbDraggedHalfway", 20, 0,
                   [](ListBox& l) {
                       DragThumb(l, {170, 30}, 30 + 26);
                   },
                   4},
        ScrollCase{"ThumbDraggedPastTheTop", 20, 8,
                   [](ListBox& l) {
                       // Dragging to y -40, far above the list, stops at the first row instead of
                       // going below it.
                       DragThumb(l, {170, 100}, -40);
                   },
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

// Scrolling is undone with setTopIndex(0) after the press and after the release. The paints then
// differ only in how the arrow looks.
TEST_F(ListBoxTest, PressedArrowLooksPressedUntilReleased) {
    list.setItems(Names(20));
    SetFocus(list);
    const Bitmap resting = paintFrame();
    list.dispatchMouseDown({ButtonAction::Press, MouseButton::Left, 0, {170, 155}, 1});
    list.setTopIndex(0); // the look alone, not the scrolling
    const Bitmap pressed = paintFrame();
    list.dispatchMouseUp({ButtonAction::Release, MouseButton::Left, 0, {170, 155}, 1});
    list.setTopIndex(0);
    // Held down, the arrow must look different, and after the release the frame must paint exactly
    // as before.
    EXPECT_NE(pressed, resting);
    EXPECT_EQ(paintFrame(), resting);
}

// Presses and double-clicks in list coordinates; the entries' area is x 2 to 162 with a scroll
// bar, 2 to 178 without.
struct PointerCase {
    // Names the pointer case when its parameterised test fails.
    const char* name;
    int count;
    Point at;
    MouseButton button;
    std::optional<int> expectedSelection;
    int expectedTop;
    bool doubleClickReported;
};

void PrintTo(const PointerCase& testCase, std::ostream* stream) {
    *stream << testCase.name;
}

class ListBoxPointer : public ListBoxTest, public testing::WithParamInterface<PointerCase> {};

// The double-click handler records the selection at the moment it runs, so a selection made only
// after the report would fail.
TEST_P(ListBoxPointer, PressSelectsAndDoubleClickInTheEntriesIsReported) {
    const PointerCase& pointerCase = GetParam();
    list.setItems(Names(pointerCase.count));
    int doubleClicks = 0;
    std::optional<int> selectionWhenReported;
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

// Rows start at y 2 and are 13 high in list coordinates. So y 2 + 2 × 13 + 6 lies in entry 2, and
// y 160 falls in entry 12, the partly shown row, which is selected without scrolling. Below the
// last of 3 entries nothing is selected, but the double-click is still reported. The bar and the
// right button give neither.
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

// The press at entry 10 starts tracking. Moves within the list select the entry under the pointer,
// and each move below the list steps the selection one further and scrolls: y 300 gives 12, and y
// 301 gives 13 with the first row at 2.
TEST_F(ListBoxTest, DraggingPastTheBottomMovesTheSelectionOnAndScrolls) {
    list.setItems(Names(20));
    press(InList(20, 13 * 10 + 4));
    ASSERT_EQ(list.selectedIndex(), 10);
    list.dispatchMouseMove({InList(20, 13 * 3 + 4)});
    EXPECT_EQ(list.selectedIndex(), 3);
    list.dispatchMouseMove({InList(20, 13 * 11 + 4)});
    EXPECT_EQ(list.selectedIndex(), 11);
    list.dispatchMouseMove({InList(20, 300)});
    EXPECT_EQ(list.selectedIndex(), 12);
    list.dispatchMouseMove({InList(20, 301)});
    EXPECT_EQ(list.selectedIndex(), 13);
    EXPECT_EQ(list.topIndex(), 2);
    // After the release, moves no longer change the selection.
    release(InList(20, 301));
    list.dispatchMouseMove({InList(20, 13 * 5)});
    EXPECT_EQ(list.selectedIndex(), 13) << "no tracking after the release";
}

// Replacing the entries clears the selection, which makes the selected text empty, and returns to
// the first row. Index 30 with 30 entries is past the end and selects nothing.
TEST_F(ListBoxTest, NewEntriesComeWithNoSelectionFromTheTop) {
    list.setItems(Names(20));
    list.setSelectedIndex(15);
    ASSERT_EQ(list.selectedText(), "level15.pkr");
    ASSERT_GT(list.topIndex(), 0);

    list.setItems(Names(30));
    EXPECT_EQ(list.selectedIndex(), std::nullopt);
    EXPECT_EQ(list.selectedText(), "");
    EXPECT_EQ(list.topIndex(), 0);
    list.setSelectedIndex(30);
    EXPECT_EQ(list.selectedIndex(), std::nullopt) << "no such entry";
}

// A press inside the list's entries is enough for the window to give it the keyboard focus.
TEST_F(ListBoxTest, PressTakesTheKeyboardFocus) {
    list.setItems(Names(3));
    press(InList(20, 5));
    EXPECT_EQ(window.focusedControl(), &list);
}

// ---------------------------------------------------------------------------------------------
// One-line edit field, 150 x 13 as the file panel's name field.

class LineEditTest : public WithSdl {
protected:
    // The field sits at (8, 5) in a 170 x 25 window, so its pixels span window columns 8 to 157
    // and rows 5 to 17.
    LineEditTest() {
        window.setSize({170, 25});
        field.setPosition({8, 5});
        field.setSize({150, 13});
    }

    // Paints the whole window over magenta, so pixels the field does not paint stay magenta.
    Bitmap paintWindow() const {
        Bitmap bitmap(170, 25, Magenta);
        window.paintTree(bitmap.target(), {0, 0}, bitmap.target().bounds());
        return bitmap;
    }

    // The column where the caret shows: what changes when the caret phase flips.
    std::vector<int> caretColumns() {
        field.setCaretPhase(true);
        const Bitmap shown = paintWindow();
        field.setCaretPhase(false);
        const Bitmap hidden = paintWindow();
        field.setCaretPhase(true);
        std::vector<int> columns;
        for (int x = 0; x < shown.width(); ++x)
            for (int y = 0; y < shown.height(); ++y)
                if (shown.pixel(x, y) != hidden.pixel(x, y)) {
                    columns.push_back(x - field.position().x);
                    break;
                }
        return columns;
    }

    // Presses at y 6, inside the 13-row field, then releases at the same point. Only the press
    // carries the click count.
    void press(int x, Modifiers modifiers = 0, int clicks = 1) {
        field.dispatchMouseDown(
            {ButtonAction::Press, MouseButton::Left, modifiers, {x, 6}, clicks});
        field.dispatchMouseUp({ButtonAction::Release, MouseButton::Left, modifiers, {x, 6}, 1});
    }

    // The field is added to the window by the second initialiser, so the window must be declared
    // first.
    Window window;
    LineEdit& field = window.addChild<LineEdit>();
};

using Input = std::variant<KeyEvent, std::string>;

// A key press with no modifiers unless some are given.
KeyEvent Press(Key key, Modifiers modifiers = 0) {
    return {key, modifiers};
}

// Keys go through dispatchKeyDown and strings through dispatchTextInput, in the order listed, as a
// user's keys and typing would arrive.
void Apply(LineEdit& field, const std::vector<Input>& inputs) {
    for (const Input& input : inputs) {
        if (const auto* key = std::get_if<KeyEvent>(&input))
            field.dispatchKeyDown(*key);
        else
            field.dispatchTextInput({std::get<std::string>(input)});
    }
}

// Positions are byte offsets into the UTF-8 text. The anchor is the selection's fixed end and the
// caret its moving end.
struct EditCase {
    const char* name;
    std::string text;
    std::size_t anchor;
    std::size_t caret;
    std::vector<Input> inputs;
    std::string expectedText;
    std::size_t expectedCaret;
    std::size_t expectedAnchor;
};

void PrintTo(const EditCase& testCase, std::ostream* stream) {
    *stream << testCase.name;
}

class LineEditKeys : public LineEditTest, public testing::WithParamInterface<EditCase> {};

// The field reports its selection as a start and an end, so the expected anchor and caret are
// compared through their min and max.
TEST_P(LineEditKeys, EditTheTextAroundTheCaret) {
    const EditCase& editCase = GetParam();
    field.setText(editCase.text);
    field.select(editCase.anchor, editCase.caret);
    Apply(field, editCase.inputs);
    EXPECT_EQ(field.text(), editCase.expectedText);
    EXPECT_EQ(field.caretPosition(), editCase.expectedCaret);
    EXPECT_EQ(field.selectionStart(), std::min(editCase.expectedAnchor, editCase.expectedCaret));
    EXPECT_EQ(field.selectionEnd(), std::max(editCase.expectedAnchor, editCase.expectedCaret));
}

// "é" is 2 bytes, "€" 3 and "😀" 4: in "aé€😀b" the letters start at 0, 1, 3, 6 and 10.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditKeys,
    testing::Values(
        EditCase{"TypingInsertsAtTheCaret", "abc", 1, 1, {"XY"}, "aXYbc", 3, 3},
        EditCase{"TypingReplacesTheSelection", "abcdef", 4, 1, {"Z"}, "aZef", 2, 2},
        EditCase{"TypedLineBreaksAreDropped", "ab", 2, 2, {"c\r\nd"}, "abcd", 4, 4},
        EditCase{"BackspaceErasesBeforeTheCaret", "abc", 3, 3, {Press(Key::Backspace)}, "ab", 2, 2},
        EditCase{"BackspaceAtTheStart", "abc", 0, 0, {Press(Key::Backspace)}, "abc", 0, 0},
        EditCase{"BackspaceErasesTheSelection", "abcd", 1, 3, {Press(Key::Backspace)}, "ad", 1, 1},
        EditCase{"DeleteErasesAfterTheCaret", "abc", 0, 0, {Press(Key::Delete)}, "bc", 0, 0},
        EditCase{"DeleteAtTheEnd", "abc", 3, 3, {Press(Key::Delete)}, "abc", 3, 3},
        EditCase{"DeleteErasesTheSelection", "abcd", 3, 1, {Press(Key::Delete)}, "ad", 1, 1},
        EditCase{"BackspaceErasesAWholeMultiByteLetter",
                 "aé€😀b",
                 10,
                 10,
                 {Press(Key::Backspace)},
                 "aé€b",
                 6,
                 6},
        EditCase{
            "DeleteErasesAWholeMultiByteLetter", "aé€😀b", 1, 1, {Press(Key::Delete)}, "a€😀b", 1, 1},
        EditCase{
            "RightStepsOverAMultiByteLetter", "aé€😀b", 3, 3, {Press(Key::Right)}, "aé€😀b", 6, 6},
        EditCase{
            "LeftStepsOverAMultiByteLetter", "aé€😀b", 10, 10, {Press(Key::Left)}, "aé€😀b", 6, 6},
        EditCase{"RightAtTheEnd", "abc", 3, 3, {Press(Key::Right)}, "abc", 3, 3},
        EditCase{"LeftAtTheStart", "abc", 0, 0, {Press(Key::Left)}, "abc", 0, 0},
        EditCase{"ShiftLeftExtendsTheSelection",
                 "abc",
                 3,
                 3,
                 {Press(Key::Left, ShiftKey), Press(Key::Left, ShiftKey)},
                 "abc",
                 1,
                 3},
        EditCase{"ShiftRightThenTypeReplaces",
                 "abc",
                 0,
                 0,
                 {Press(Key::Right, ShiftKey), Press(Key::Right, ShiftKey), "Q"},
                 "Qc",
                 1,
                 1},
        EditCase{
            "LeftCollapsesTheSelectionToItsStart", "abcd", 1, 3, {Press(Key::Left)}, "abcd", 1, 1},
        EditCase{
            "RightCollapsesTheSelectionToItsEnd", "abcd", 3, 1, {Press(Key::Right)}, "abcd", 3, 3},
        EditCase{"HomeGoesToTheStart", "abc", 2, 2, {Press(Key::Home)}, "abc", 0, 0},
        EditCase{"EndGoesToTheEnd", "abc", 1, 1, {Press(Key::End)}, "abc", 3, 3},
        EditCase{
            "ShiftHomeSelectsToTheStart", "abc", 2, 2, {Press(Key::Home, ShiftKey)}, "abc", 0, 2},
        EditCase{"ShiftEndSelectsToTheEnd", "abc", 1, 1, {Press(Key::End, ShiftKey)}, "abc", 3, 1},
        EditCase{"ControlLeftGoesToTheWordStart",
                 "one two  three",
                 14,
                 14,
                 {Press(Key::Left, ControlKey)},
                 "one two  three",
                 9,
                 9},
        EditCase{"ControlRightGoesToTheNextWord",
                 "one two",
                 0,
                 0,
                 {Press(Key::Right, ControlKey)},
                 "one two",
                 4,
                 4},
        EditCase{"ControlASelectsAllAndTypingReplacesIt",
                 "MyLev.pkr",
                 3,
                 3,
                 {Press(Key::A, ControlKey), "x.pkr"},
                 "x.pkr",
                 5,
                 5},
        EditCase{"LetterKeysWithoutControlDoNothingThemselves",
                 "abc",
                 1,
                 1,
                 {Press(Key::A), Press(Key::V), Press(Key::X), Press(Key::Z), Press(Key::Y)},
                 "abc",
                 1,
                 1},
        EditCase{"EnterLeavesTheTextAlone", "abc", 1, 1, {Press(Key::Enter)}, "abc", 1, 1},
        // Undo and redo of the field's own editing.
        EditCase{"UndoTakesBackARunOfTyping",
                 "ab",
                 2,
                 2,
                 {"c", "d", "e", Press(Key::Z, ControlKey)},
                 "ab",
                 2,
                 2},
        EditCase{"UndoBringsBackTheSelectionTypedOver",
                 "abcdef",
                 1,
                 4,
                 {"Z", "Q", Press(Key::Z, ControlKey)},
                 "abcdef",
                 4,
                 1},
        EditCase{"ControlYRedoes",
                 "ab",
                 2,
                 2,
                 {"cd", Press(Key::Z, ControlKey), Press(Key::Y, ControlKey)},
                 "abcd",
                 4,
                 4},
        EditCase{"ControlShiftZRedoes",
                 "ab",
                 0,
                 2,
                 {"x", Press(Key::Z, ControlKey), Press(Key::Z, ControlKey | ShiftKey)},
                 "x",
                 1,
                 1},
        EditCase{"MovingTheCaretEndsTheRun",
                 "ab",
                 2,
                 2,
                 {"c", Press(Key::Left), Press(Key::Right), "d", Press(Key::Z, ControlKey)},
                 "abc",
                 3,
                 3},
        EditCase{
            "StepsAreTakenBackOneByOne",
            "",
            0,
            0,
            {"ab", Press(Key::Home), "x", Press(Key::Z, ControlKey), Press(Key::Z, ControlKey)},
            "",
            0,
            0},
        EditCase{"ARunOfBackspacesIsOneStep",
                 "aé€😀b",
                 10,
                 10,
                 {Press(Key::Backspace), Press(Key::Backspace), Press(Key::Backspace),
                  Press(Key::Z, ControlKey)},
                 "aé€😀b",
                 10,
                 10},
        EditCase{"ARunOfDeletesIsOneStep",
                 "abcd",
                 1,
                 1,
                 {Press(Key::Delete), Press(Key::Delete), Press(Key::Z, ControlKey)},
                 "abcd",
                 1,
                 1},
        EditCase{"BackspaceThenTypingAreTwoSteps",
                 "abc",
                 3,
                 3,
                 {Press(Key::Backspace), "X", Press(Key::Z, ControlKey)},
                 "ab",
                 2,
                 2},
        EditCase{"CutIsUndone",
                 "abc",
                 0,
                 3,
                 {Press(Key::X, ControlKey), Press(Key::Z, ControlKey)},
                 "abc",
                 3,
                 0},
        EditCase{"AChangeAfterUndoDropsTheRedo",
                 "a",
                 1,
                 1,
                 {"b", Press(Key::Z, ControlKey), "c", Press(Key::Y, ControlKey)},
                 "ac",
                 2,
                 2},
        EditCase{"NothingToUndoOrRedo",
                 "ab",
                 1,
                 1,
                 {Press(Key::Z, ControlKey), Press(Key::Y, ControlKey)},
                 "ab",
                 1,
                 1},
        // The field holds at most 4,096 bytes: "€" is 3 bytes, so 1,365 of them take 4,095.
        EditCase{"TypingIntoAFullFieldDoesNothing",
                 std::string(4096, 'a'),
                 5,
                 5,
                 {"x"},
                 std::string(4096, 'a'),
                 5,
                 5},
        EditCase{"TypingOverTheSelectionOfAFullFieldFitsWhatFreesUp",
                 std::string(4096, 'a'),
                 0,
                 2,
                 {"xyz"},
                 "xy" + std::string(4094, 'a'),
                 2,
                 2},
        EditCase{"ALetterThatDoesNotFitWholeIsLeftOut",
                 std::string(4094, 'a'),
                 4094,
                 4094,
                 {"b€"},
                 std::string(4094, 'a') + "b",
                 4095,
                 4095},
        EditCase{"LineBreaksAreDroppedBeforeTheCut",
                 std::string(4093, 'a'),
                 4093,
                 4093,
                 {"\n\n\nbcde"},
                 std::string(4093, 'a') + "bcd",
                 4096,
                 4096}),
    [](const auto& info) { return std::string(info.param.name); });

// Each case pastes a mebibyte from the clipboard. All 'w' keeps 4,096 bytes. Text starting with
// 'a' keeps 1 + 2,047 × 2 = 4,095 bytes, because 4,096 would split an "é". Text starting with "é"
// keeps 2,048 whole letters, exactly 4,096 bytes.
TEST_F(LineEditTest, AMegabytePasteIsCutTo4096BytesAtALetterBoundary) {
    // After "a", 4,096 bytes of "é" would end inside a letter: 4,095 bytes are kept.
    std::string twoByte = "a";
    // Loops until the text reaches 1 << 20 bytes. It may end one byte over, which does not matter
    // for the cut.
    while (twoByte.size() < (1 << 20))
        twoByte += "é";
    for (const auto& [clipboard, expected] : std::vector<std::pair<std::string, std::string>>{
             {std::string(1 << 20, 'w'), std::string(4096, 'w')},
             {twoByte, twoByte.substr(0, 4095)},
             {twoByte.substr(1), twoByte.substr(1, 4096)}}) {
        SetClipboardText(clipboard);
        field.setText("");
        field.dispatchKeyDown(Press(Key::V, ControlKey));
        EXPECT_EQ(field.text(), expected);
        EXPECT_EQ(field.caretPosition(), expected.size());
        // One undo empties the field again, so the whole paste is a single step.
        field.dispatchKeyDown(Press(Key::Z, ControlKey));
        EXPECT_EQ(field.text(), "") << "the paste is one step";
    }
    // setText cuts to the same maximum length as pasting does.
    field.setText(std::string(5000, 'n'));
    EXPECT_EQ(field.text().size(), LineEdit::MaximumLength);
}

// Every step replaces the whole field with a different letter. So undoing k steps must show step
// 99 - k's text, back to "start" after all 100.
TEST_F(LineEditTest, HistoryStaysWithinItsBoundAndKeepsTheNewestSteps) {
    // What the field really holds is measured on the heap beside it: its history, its text and
    // a little room for the history's queue. Each step replaces the whole 4,096 bytes, so it
    // holds 8 KB of text: 7 such steps fill the 64 KB bound.
    field.setText("start");
    // The 4 KiB allowance covers the history's own queue on top of the history and text bounds.
    const std::size_t bookkeeping = 4 * 1024;
    const std::size_t before = heap_use::BytesInUse();
    std::size_t mostHeld = 0;
    // Cycles through a to z, so consecutive steps always differ.
    const auto letterOf = [](int step) { return static_cast<char>('a' + step % 26); };
    for (int step = 0; step < 100; ++step) {
        // selectAll first makes the typed text replace the whole field instead of being inserted
        // into it.
        field.selectAll();
        field.dispatchTextInput({std::string(4096, letterOf(step))});
        mostHeld = std::max(mostHeld, heap_use::BytesInUse() - before);
    }
    // The peak after every step must stay within the history bound, plus the text itself, plus the
    // allowance.
    EXPECT_LE(mostHeld, LineEdit::HistoryCapacity + LineEdit::MaximumLength + bookkeeping);
    int undone = 0;
    while (field.canUndo()) {
        field.undo();
        ++undone;
        const std::string expected =
            undone < 100 ? std::string(4096, letterOf(99 - undone)) : std::string("start");
        ASSERT_EQ(field.text(), expected) << undone;
    }
    // At least six steps must survive, and some must have been dropped, since all 100 cannot fit.
    EXPECT_GT(undone, 5);
    EXPECT_LT(undone, 100) << "the oldest steps are dropped";
    // Redoing everything that was undone must bring back the last step's text.
    while (field.canRedo())
        field.redo();
    EXPECT_EQ(field.text(), std::string(4096, letterOf(99)));
}

// setText leaves the caret at 0. Stepping right visits 0, 1, 3, 6, 10 and 11 and then stays at 11.
// Stepping left retraces those offsets down to 0 and stays there.
TEST_F(LineEditTest, CaretStepsOverWholeCodePoints) {
    field.setText("aé€😀b");
    std::vector<std::size_t> rightwards{field.caretPosition()};
    for (int step = 0; step < 6; ++step) {
        field.dispatchKeyDown(Press(Key::Right));
        rightwards.push_back(field.caretPosition());
    }
    EXPECT_EQ(rightwards, (std::vector<std::size_t>{0, 1, 3, 6, 10, 11, 11}));
    std::vector<std::size_t> leftwards;
    for (int step = 0; step < 6; ++step) {
        field.dispatchKeyDown(Press(Key::Left));
        leftwards.push_back(field.caretPosition());
    }
    EXPECT_EQ(leftwards, (std::vector<std::size_t>{10, 6, 3, 1, 0, 0}));
    // Offset 8 falls inside the 4-byte letter that starts at 6, so the caret moves back to 6.
    field.setCaretPosition(8);
    EXPECT_EQ(field.caretPosition(), 6u) << "a position inside a letter goes to its start";
}

// The handler records the field's text when it sees each key. Backspace is seen while the text is
// still "abc", and Enter after Backspace has already removed the "c".
TEST_F(LineEditTest, OwnerSeesEveryKeyBeforeTheFieldActsOnIt) {
    field.setText("abc");
    field.setCaretPosition(3);
    std::vector<std::pair<Key, std::string>> seen;
    field.onKeyDown = [&](const KeyEvent& event) { seen.emplace_back(event.key, field.text()); };
    Apply(field, {Press(Key::Backspace), Press(Key::Enter, ShiftKey)});
    // Shift+Enter still reaches the owner as Enter. Only the key is recorded here.
    EXPECT_EQ(seen, (std::vector<std::pair<Key, std::string>>{{Key::Backspace, "abc"},
                                                              {Key::Enter, "ab"}}));
}

// The three key presses one set of clipboard shortcuts uses.
struct ClipboardKeys {
    const char* name;
    KeyEvent copy;
    KeyEvent cut;
    KeyEvent paste;
};

void PrintTo(const ClipboardKeys& testCase, std::ostream* stream) {
    *stream << testCase.name;
}

class LineEditClipboard : public LineEditTest, public testing::WithParamInterface<ClipboardKeys> {};

// A second field in the same window pastes what the first copied, so the text must pass through
// the shared desktop clipboard. Pasting "world" at offset 4 leaves the caret at 4 + 5 = 9.
TEST_P(LineEditClipboard, CopyCutAndPasteGoThroughTheDesktopClipboard) {
    LineEdit& other = window.addChild<LineEdit>();
    field.setText("hello world");
    field.select(6, 11);
    field.dispatchKeyDown(GetParam().copy);
    EXPECT_EQ(GetClipboardText(), "world");
    EXPECT_EQ(field.text(), "hello world");

    other.setText("say ");
    other.setCaretPosition(4);
    other.dispatchKeyDown(GetParam().paste);
    EXPECT_EQ(other.text(), "say world");
    EXPECT_EQ(other.caretPosition(), 9u);

    field.select(0, 5);
    field.dispatchKeyDown(GetParam().cut);
    EXPECT_EQ(field.text(), " world");
    EXPECT_EQ(GetClipboardText(), "hello");

    // Copy and cut with nothing selected leave the clipboard as it was.
    field.setCaretPosition(2);
    field.dispatchKeyDown(GetParam().copy);
    field.dispatchKeyDown(GetParam().cut);
    EXPECT_EQ(GetClipboardText(), "hello");
    EXPECT_EQ(field.text(), " world");
}

// The same test runs with Control+C, X and V and again with Control+Insert, Shift+Delete and
// Shift+Insert.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditClipboard,
    testing::Values(ClipboardKeys{"ControlLetters", Press(Key::C, ControlKey),
                                  Press(Key::X, ControlKey), Press(Key::V, ControlKey)},
                    ClipboardKeys{"InsertAndDelete", Press(Key::Insert, ControlKey),
                                  Press(Key::Delete, ShiftKey), Press(Key::Insert, ShiftKey)}),
    [](const auto& info) { return std::string(info.param.name); });

// The 11 letters left after the line breaks go in at offset 1, so the caret ends at 12, before the
// closing bracket.
TEST_F(LineEditTest, PastedLineBreaksAreDropped) {
    SetClipboardText("one\r\ntwo\nthree");
    field.setText("[]");
    field.setCaretPosition(1);
    field.dispatchKeyDown(Press(Key::V, ControlKey));
    EXPECT_EQ(field.text(), "[onetwothree]");
    EXPECT_EQ(field.caretPosition(), 12u);
}

// The boundaries after "ab" and after "abc" are measured with the font. A click one pixel either
// side of their midpoint decides between offsets 2 and 3. Column 149, far past the text, gives the
// end, 4.
TEST_F(LineEditTest, ClickPlacesTheCaretAtTheNearestLetterBoundary) {
    const Font& font = Font::Default();
    field.setText("abcd");
    const int afterB = LineEdit::LeftMargin + font.textWidth("ab");
    const int afterC = LineEdit::LeftMargin + font.textWidth("abc");
    const int middleOfC = (afterB + afterC) / 2;
    const std::vector<std::pair<int, std::size_t>> cases{
        {0, 0}, {afterB, 2}, {middleOfC - 1, 2}, {middleOfC + 1, 3}, {afterC, 3}, {149, 4}};
    for (const auto& [x, expected] : cases) {
        press(x);
        EXPECT_EQ(field.caretPosition(), expected) << x;
        EXPECT_FALSE(field.hasSelection());
    }
    EXPECT_EQ(window.focusedControl(), &field);

    // Shift with the second press keeps the anchor at offset 2 and moves the caret to the end,
    // selecting "cd".
    press(afterB);
    press(LineEdit::LeftMargin + font.textWidth("abcd"), ShiftKey);
    EXPECT_EQ(field.selectedText(), "cd") << "shift-click extends the selection";
}

TEST_F(LineEditTest, ClickInALongTextFindsTheNearestBoundaryOfTheVisibleLetters) {
    // The caret lands where the middles of the letters on either side enclose the click.
    const Font& font = Font::Default();
    // The pattern repeats until the text reaches the maximum length, mixing narrow, wide and
    // multi-byte letters.
    std::string longName;
    while (longName.size() < LineEdit::MaximumLength)
        longName += "Wide_ilé€-";
    // Stray continuation bytes make the font count letters otherwise than the field.
    const std::string strayBytes = "x" + std::string(300, '\x80') + "yz" + std::string(40, 'w');
    for (const std::string& text : {longName, strayBytes}) {
        field.setText(text);
        field.setCaretPosition(text.size());
        // The text is read back from the field, since setText may have shortened what it was
        // given.
        const std::string_view shown(field.text());
        // The midpoint, rounded up, of the widths before and after the letter that starts at
        // `position`. Letter boundaries come from the field's own code point stepping, so stray
        // bytes are split the field's way.
        const auto middleAfter = [&](std::size_t position) {
            return (font.textWidth(shown.substr(0, position)) +
                    font.textWidth(shown.substr(0, NextCodePoint(shown, position))) + 1) /
                   2;
        };
        // Clicks every 7 pixels across the field with the caret set at the end, so the text is
        // scrolled. The click is turned into a text offset by removing the margin and adding the
        // scroll.
        for (int x = 0; x < 150; x += 7) {
            press(x);
            const std::size_t caret = field.caretPosition();
            const int offset = x - LineEdit::LeftMargin + field.scrollOffset();
            // The caret must sit between the middles of the letters on either side of the click.
            // Carets at either end have only one neighbour to check.
            if (caret > 0) {
                EXPECT_GE(offset, middleAfter(PreviousCodePoint(shown, caret))) << x;
            }
            if (caret < shown.size()) {
                EXPECT_LT(offset, middleAfter(caret)) << x;
            }
        }
    }
}

// The first press places the caret, and the second, with a count of 2 at the same point, selects
// the word under it.
TEST_F(LineEditTest, DoubleClickSelectsTheWord) {
    field.setText("save my level");
    const int insideMy = LineEdit::LeftMargin + Font::Default().textWidth("save m");
    press(insideMy);
    press(insideMy, 0, 2);
    EXPECT_EQ(field.selectedText(), "my");
}

// Without the focus the field must paint grey corners, silver text and no caret, all inside its
// bounds. With the focus and everything selected, the text is white on navy. The caret then shows
// at the margin plus the full text's width, because selectAll leaves it at the end.
TEST_F(LineEditTest, PaintsTheFieldTheCaretAndTheSelectionOnlyInsideItself) {
    const Rect inWindow = field.bounds();
    field.setText("MyLev.pkr");
    Bitmap bitmap = paintWindow();
    EXPECT_TRUE(UntouchedOutside(bitmap, inWindow, Magenta));
    for (const Point corner : {Point{8, 5}, Point{157, 5}, Point{8, 17}, Point{157, 17}})
        EXPECT_EQ(bitmap.pixel(corner.x, corner.y), Grey) << corner.x << ", " << corner.y;
    EXPECT_FALSE(PixelsOf(bitmap, Silver).empty());
    EXPECT_TRUE(caretColumns().empty()) << "no caret without the focus";

    SetFocus(field);
    field.selectAll();
    bitmap = paintWindow();
    EXPECT_TRUE(UntouchedOutside(bitmap, inWindow, Magenta));
    EXPECT_FALSE(PixelsOf(bitmap, Navy).empty());
    EXPECT_FALSE(PixelsOf(bitmap, White).empty());
    EXPECT_EQ(caretColumns(),
              std::vector<int>{LineEdit::LeftMargin + Font::Default().textWidth("MyLev.pkr")});

    // Eighty wide letters with the caret at the end force scrolling, and painting must still stay
    // inside the field.
    field.setText(std::string(80, 'W'));
    field.setCaretPosition(80);
    EXPECT_TRUE(UntouchedOutside(paintWindow(), inWindow, Magenta));
}

// Typing 40 alternating letters overflows the 150-pixel field. The caret must stay between the
// left margin and the last column before the right margin, whatever key moves it.
TEST_F(LineEditTest, TextScrollsToKeepTheCaretInsideTheField) {
    SetFocus(field);
    for (int letter = 0; letter < 40; ++letter)
        field.dispatchTextInput({letter % 2 ? "w" : "a"});
    ASSERT_GT(Font::Default().textWidth(field.text()), 150);
    // The last column the caret may use, 149 minus the right margin, in field coordinates.
    const int lastColumn = 150 - 1 - LineEdit::RightMargin;

    // Records a failure without stopping the test and returns -1 when the caret is not exactly one
    // column. Otherwise it also checks the column lies in range and returns it.
    const auto expectCaretInside = [&](const char* when) {
        const std::vector<int> columns = caretColumns();
        if (columns.size() != 1) {
            ADD_FAILURE() << "the caret is not one column " << when;
            return -1;
        }
        EXPECT_GE(columns[0], LineEdit::LeftMargin) << when;
        EXPECT_LE(columns[0], lastColumn) << when;
        return columns[0];
    };
    // After typing at the end, the text scrolls so the caret sits on the last allowed column.
    EXPECT_EQ(expectCaretInside("after typing"), lastColumn) << "the text ends at the caret";
    EXPECT_GT(field.scrollOffset(), 0);

    field.dispatchKeyDown(Press(Key::Home));
    EXPECT_EQ(expectCaretInside("at the start"), LineEdit::LeftMargin);
    EXPECT_EQ(field.scrollOffset(), 0);

    // Thirty steps right from the start move the caret past the field's width, so the view must
    // scroll along.
    for (int step = 0; step < 30; ++step) {
        field.dispatchKeyDown(Press(Key::Right));
        expectCaretInside("moving right");
    }
    field.dispatchKeyDown(Press(Key::End));
    EXPECT_EQ(expectCaretInside("at the end"), lastColumn);
    // Thirty backspaces from the end leave 10 letters, which fit without scrolling.
    for (int step = 0; step < 30; ++step) {
        field.dispatchKeyDown(Press(Key::Backspace));
        expectCaretInside("erasing");
    }
    EXPECT_EQ(field.scrollOffset(), 0) << "short text again, nothing scrolled out";
}

} // namespace
