// The font: what it draws, pixel by pixel where it matters, inside its clip and the line's ink
// rows, what it keeps for drawing again, and its lifetime beside SDL's.
#include "platform/Font.h"
#include "ControlTesting.h"
#include "HeapInUse.h"
#include "assets/Assets.h"
#include "toolkit/LineEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;
using namespace control_testing;

namespace {

class FontTest : public WithSdl {};

TEST_F(FontTest, InkIsTheTextColourWhereCoveredAndAMixAtTheEdges) {
    Bitmap bitmap(80, 20, Grey);
    const Pixel red = Rgb565(255, 0, 0);
    Font::Default().drawText(bitmap.target(), {2, 2}, "Wave", red, bitmap.target().bounds());

    EXPECT_FALSE(PixelsOf(bitmap, red).empty());
    // The grey background as RGB is the baseline that every blended pixel is measured against.
    const Rgb below = RgbFromPixel(Grey);
    int mixed = 0;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            const Rgb colour = RgbFromPixel(bitmap.pixel(x, y));
            // Pixels that are neither grey nor full red are the partly covered edge pixels.
            if (bitmap.pixel(x, y) != Grey && bitmap.pixel(x, y) != red)
                ++mixed;
            // Red rises from the grey towards full while green and blue fall towards none.
            EXPECT_GE(colour.red, below.red - 8) << x << ", " << y;
            EXPECT_LE(colour.green, below.green + 4) << x << ", " << y;
            EXPECT_LE(colour.blue, below.blue + 8) << x << ", " << y;
            const int towardsRed = colour.red - below.red;
            const int awayFromGrey = below.green - colour.green;
            // Blending red over grey at coverage a gives red = g.red + a(255 - g.red) and green =
            // g.green(1 - a). So towardsRed is a(255 - g.red) and awayFromGrey is a * g.green, and
            // the cross products agree for every a. The 255 * 12 margin absorbs the 565 rounding.
            EXPECT_NEAR(towardsRed * below.green, awayFromGrey * (255 - below.red), 255 * 12)
                << x << ", " << y;
        }
    EXPECT_GT(mixed, 0) << "antialiased edges";
}

struct ClipCase {
    const char* name;
    Point topLeft;
    Rect clip;
};

// Gives googletest the case's name to print in failure messages instead of its raw bytes.
void PrintTo(const ClipCase& testCase, std::ostream* stream) {
    *stream << testCase.name;
}

class FontClip : public FontTest, public testing::WithParamInterface<ClipCase> {};

TEST_P(FontClip, DrawsOnlyInsideTheClipAndTheTarget) {
    const ClipCase& clipCase = GetParam();
    Bitmap bitmap(60, 30, Magenta);
    Font::Default().drawText(bitmap.target(), clipCase.topLeft, "Wide glyphs_", White,
                             clipCase.clip);
    // Example: ClipStartsAboveTheTarget clips to {0, -10, 60, 14} on a 60 x 30 target, which
    // leaves {0, 0, 60, 4}. Text drawn from y -6 may then touch only the top four rows.
    const Rect allowed = clipCase.clip.intersected(bitmap.target().bounds());
    EXPECT_TRUE(UntouchedOutside(bitmap, allowed, Magenta));
    // Every case keeps part of the text visible, so drawing nothing at all would also fail.
    EXPECT_FALSE(PixelsOf(bitmap, White).empty()) << "the visible part is drawn";
}

// The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Clips, FontClip,
    testing::Values(ClipCase{"InnerRectangle", {0, 5}, {10, 8, 20, 6}},
                    ClipCase{"TextStartsLeftOfTheTarget", {-25, 0}, {-100, -100, 300, 300}},
                    ClipCase{"TextRunsPastTheBottomRight", {40, 22}, {0, 0, 200, 200}},
                    ClipCase{"ClipStartsAboveTheTarget", {5, -6}, {0, -10, 60, 14}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FontTest, InkStaysWithinTheMeasuredWidthAndTheInkRows) {
    const Font& font = Font::Default();
    // The texts cover a mark above the capitals, descenders, an underscore, a bar and a space,
    // which are the likely extremes of the ink rows.
    for (const std::string text : {"MyLev.pkr", "Ägypten_gq|", "W", "x y"}) {
        Bitmap bitmap(120, 30, Grey);
        font.drawText(bitmap.target(), {10, 5}, text, White, bitmap.target().bounds());
        const Rect ink = InkBounds(bitmap, Grey);
        ASSERT_FALSE(ink.isEmpty()) << text;
        // Horizontally, one pixel of slack is allowed on each side of the measured width. The
        // vertical checks against inkTop and inkBottom have no slack.
        EXPECT_GE(ink.x, 10 - 1) << text;
        EXPECT_LE(ink.right(), 10 + font.textWidth(text) + 1) << text;
        EXPECT_GE(ink.y, 5 + font.inkTop()) << text;
        EXPECT_LE(ink.bottom(), 5 + font.inkBottom()) << text;
    }
    EXPECT_EQ(font.textWidth(""), 0);
    EXPECT_GT(font.textWidth("ab"), font.textWidth("a"));
}

TEST_F(FontTest, CentredLineKeepsEveryLetterInsideTheBox) {
    const Font& font = Font::Default();
    for (const int boxHeight : {13, 20}) {
        Bitmap bitmap(120, 40, Grey);
        const int boxTop = 10;
        // centredLineTop is an offset from the box's top. Adding it to boxTop places the line so
        // that its ink sits centred in the box.
        font.drawText(bitmap.target(), {4, boxTop + font.centredLineTop(boxHeight)}, "ÄÖgjy_|",
                      White, bitmap.target().bounds());
        const Rect ink = InkBounds(bitmap, Grey);
        EXPECT_GE(ink.y, boxTop) << boxHeight;
        EXPECT_LE(ink.bottom(), boxTop + boxHeight) << boxHeight;
        // The top and bottom margins may differ by at most one pixel, which allows for an odd
        // leftover.
        EXPECT_LE(std::abs((ink.y - boxTop) - (boxTop + boxHeight - ink.bottom())), 1)
            << "centred in a box " << boxHeight << " high";
    }
}

TEST_F(FontTest, RepeatedDrawingGivesTheSamePixelsWhateverWasDrawnBetween) {
    const Font& font = Font::Default();
    // Each drawing goes onto a fresh grey bitmap, so two results differ only if the font drew
    // differently.
    const auto draw = [&](std::string_view text, Pixel colour) {
        Bitmap bitmap(100, 16, Grey);
        font.drawText(bitmap.target(), {1, 1}, text, colour, bitmap.target().bounds());
        return bitmap;
    };
    const Bitmap first = draw("cached text", Silver);
    const Bitmap otherColour = draw("cached text", Navy);
    // The same text in another colour must give other pixels. Output reused for a text without
    // regard to its colour would fail here.
    EXPECT_NE(first, otherColour);
    EXPECT_FALSE(PixelsOf(otherColour, Navy).empty());
    // Enough other strings to push the first one out of any small cache.
    for (int index = 0; index < 300; ++index)
        draw("line " + std::to_string(index), White);
    // After 300 other strings, the first text must come out identical, whether it is drawn anew or
    // taken from a kept copy.
    EXPECT_EQ(draw("cached text", Silver), first);
}

TEST_F(FontTest, KeptRenderingsStayWithinTheirByteBoundWhateverIsDrawn) {
    // What the font really holds is measured on the heap beside it: the coverage and the texts
    // it keeps, with a little room for the bookkeeping of the entries it keeps.
    Font font(assets::Find("DejaVuSans.ttf"), 11);
    Bitmap bitmap(150, 16, Grey);
    std::string text(LineEdit::MaximumLength, 'w');
    const std::size_t bookkeeping = 64 * 1024;
    const std::size_t before = heap_use::BytesInUse();
    const auto held = [&] { return heap_use::BytesInUse() - before; };
    // Every edit of a full name field is a new 4,096-letter text to draw, about 400 KB of
    // coverage each.
    std::size_t mostHeld = 0;
    for (int edit = 0; edit < 200; ++edit) {
        // Each edit changes one more letter, so all 200 texts differ and none can reuse an earlier
        // rendering.
        text[static_cast<std::size_t>(edit) % text.size()] = 'M';
        font.drawText(bitmap.target(), {1, 1}, text, White, bitmap.target().bounds());
        mostHeld = std::max(mostHeld, held());
    }
    // The most ever held must stay within the font's stated capacity plus 64 KiB for entry
    // bookkeeping.
    EXPECT_LE(mostHeld, Font::CacheCapacity + bookkeeping);
    // More than 100,000 bytes are still held after the loop, so renderings are kept and not
    // dropped after drawing.
    EXPECT_GT(held(), 100'000u) << "the last renderings are kept";
    EXPECT_FALSE(PixelsOf(bitmap, White).empty());
    // Short texts share the room: hundreds of them are kept together.
    for (int index = 0; index < 300; ++index) {
        font.drawText(bitmap.target(), {1, 1}, "entry " + std::to_string(index), White,
                      bitmap.target().bounds());
        mostHeld = std::max(mostHeld, held());
    }
    EXPECT_LE(mostHeld, Font::CacheCapacity + bookkeeping);
}

TEST(FontLifetime, FontKeepsWorkingAfterTheSessionEndsAndClosesCleanly) {
    // An optional lets the session end partway through the test while the font lives on.
    std::optional<SdlSession> session;
    session.emplace();
    Font font(assets::Find("DejaVuSans.ttf"), 11);
    // The session ends before the font draws or measures anything.
    session.reset();
    Bitmap bitmap(60, 16, Grey);
    font.drawText(bitmap.target(), {0, 0}, "still here", White, bitmap.target().bounds());
    EXPECT_FALSE(PixelsOf(bitmap, White).empty());
    EXPECT_GT(font.textWidth("still here"), 0);
}

TEST(FontLifetime, RejectsBytesThatAreNoFont) {
    SdlSession session;
    // One case passes 2000 bytes of one repeated value, the next an empty span. Both must throw.
    const std::vector<unsigned char> garbage(2000, 0x5a);
    EXPECT_THROW(Font(garbage, 11), std::runtime_error);
    EXPECT_THROW(Font(std::span<const unsigned char>(), 11), std::runtime_error);
}

} // namespace
