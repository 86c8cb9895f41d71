// The message box's size and painting whatever its message: a long message is wrapped and cut to
// fit the screen, ending in "…", and painting touches only the target's pixels. A game's 4 KB
// line once gave a box taller than the screen, and its icon was drawn above the screen's pixels.
#include "toolkit/MessageBox.h"
#include "ControlTesting.h"
#include "platform/Display.h"
#include "platform/Font.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;
using namespace control_testing;

namespace {

class MessageBoxSize : public WithSdl {};

std::string ManyLines(int count) {
    std::string text;
    for (int line = 0; line < count; ++line)
        text += "line " + std::to_string(line) + "\n";
    return text;
}

TEST_F(MessageBoxSize, ALongMessageIsCutToFitTheScreenWithAnEllipsis) {
    // U+2026 in UTF-8; a last line ending in it marks a message that was cut.
    const std::string ellipsis = "\u2026";
    const struct {
        const char* name;
        std::string text;
        bool cut;
    } rows[] = {
        {"a short message", "The play command ended with status 3.\nno start.", false},
        {"a line of 4 KB without spaces",
         "The play command ended with status 1.\n" + std::string(4096, 'W'), true},
        {"a line of 4 KB of words",
         "The play command ended with status 1.\n" +
             [] {
                 std::string words;
                 while (words.size() < 4096)
                     words += "word ";
                 return words;
             }(),
         true},
        {"a thousand lines", ManyLines(1000), true},
    };
    const Font& font = Font::Default();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each message must give a box that lies wholly within kPictureSize.
        const MessageBox box("Pelkar_Editor", row.text);
        const Rect bounds = box.bounds();
        EXPECT_GE(bounds.x, 0);
        EXPECT_GE(bounds.y, 0);
        EXPECT_LE(bounds.right(), kPictureSize.width);
        EXPECT_LE(bounds.bottom(), kPictureSize.height);
        ASSERT_FALSE(box.lines().empty());
        // Only the rows marked cut may end in the ellipsis.
        EXPECT_EQ(box.lines().back().ends_with(ellipsis), row.cut) << box.lines().back();
        for (const std::string& line : box.lines())
            EXPECT_LE(font.textWidth(line), bounds.width) << line;
        // The first line is kept whole, so a cut happens at the end and not the start; find gives
        // npos on a text with no newline, and substr then takes the whole text.
        EXPECT_EQ(box.lines().front(), row.text.substr(0, row.text.find('\n')));
    }
}

// Painted onto targets that are part of a larger picture, at every size: the pixels around the
// target keep their colour.
TEST_F(MessageBoxSize, PaintingTouchesOnlyTheTargetsPixels) {
    // The wide margin on every side of the target is real picture memory, so painting that strays
    // outside the target lands in pixels the test can check.
    constexpr int kAround = 800;
    constexpr Pixel kUntouched = 0x1234;
    const struct {
        const char* name;
        std::string text;
        Size target;
    } rows[] = {
        {"a short message on the screen", "No level.", kPictureSize},
        {"a short message on a small target", "No level.", {120, 90}},
        {"a long message on the screen", std::string(4096, 'W'), kPictureSize},
        {"many lines on a small target", ManyLines(60), {300, 40}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Bitmap picture(kPictureSize.width + 2 * kAround, kPictureSize.height + 2 * kAround,
                       kUntouched);
        const PixelTarget whole = picture.target();
        // A view into the picture at (kAround, kAround), sized by the row but stepping rows by the
        // whole picture's pitch, so the pixels around it are the picture's own.
        const PixelTarget target{&whole.at(kAround, kAround), row.target.width, row.target.height,
                                 whole.pitch};
        MessageBox(MessageBoxText(row.text), row.text).paint(target);
        int touched = 0;
        int inside = 0;
        // Counts changed pixels, separating those inside the target from those around it.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const bool within = x >= kAround && x < kAround + row.target.width &&
                                    y >= kAround && y < kAround + row.target.height;
                if (picture.pixel(x, y) == kUntouched)
                    continue;
                if (within)
                    ++inside;
                else
                    ++touched;
            }
        EXPECT_EQ(touched, 0) << "pixels outside the target were painted";
        // Only a screen-sized target must show something; a small one may be too small for any of
        // the box.
        if (row.target.width == kPictureSize.width) {
            EXPECT_GT(inside, 0) << "the box was not painted";
        }
    }
}

} // namespace
