// Where the window opens on the desktop, with and without the window manager's frame.
#include "platform/DisplayMode.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

// Where the window opens: 800 x 600 times the largest whole factor that fits the usable desktop
// area, centred in it.
TEST(OpeningWindowPlace, LargestWholeFactorThatFitsTheUsableAreaCentred) {
    struct Row {
        Rect usable;
        Rect expected;
    };
    const Row rows[] = {
        {{0, 0, 1920, 1080}, {560, 240, 800, 600}},
        {{0, 0, 3840, 2160}, {720, 180, 2400, 1800}},     // a 4K desktop: three times
        {{0, 0, 3840, 1760}, {1120, 280, 1600, 1200}},    // less a tall dock: twice
        {{0, 28, 1600, 1172}, {400, 314, 800, 600}},      // a panel on top: 1200 does not fit
        {{0, 0, 1600, 1200}, {0, 0, 1600, 1200}},         // just fits twice
        {{1920, 0, 2560, 1440}, {2400, 120, 1600, 1200}}, // a second monitor
        {{0, 0, 800, 600}, {0, 0, 800, 600}},
        {{0, 0, 640, 480}, {0, 0, 800, 600}}, // too small: the picture's size, from the corner
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.usable.x << "," << row.usable.y << " "
                                        << row.usable.width << "x" << row.usable.height);
        EXPECT_EQ(OpeningWindowPlace(row.usable), row.expected);
    }
}

// The window's frame is part of what has to fit: the largest whole factor at which the window and
// its frame fit, the frame centred; a desktop too small for even the framed picture gets the
// frame's corner at its own, so that the title bar is on the screen.
TEST(OpeningWindowPlace, TheWindowManagersFrameFitsToo) {
    const FrameExtents openbox{1, 21, 1, 1};
    struct Row {
        Rect usable;
        FrameExtents frame;
        Rect expected;
    };
    const Row rows[] = {
        {{0, 0, 1920, 1200}, openbox, {560, 310, 800, 600}},  // 1600 x 1200 and its title do not
        {{0, 0, 1920, 1222}, openbox, {160, 21, 1600, 1200}}, // just fits twice, frame and all
        {{0, 0, 3840, 2160}, openbox, {720, 190, 2400, 1800}},
        {{0, 0, 800, 600}, openbox, {1, 21, 800, 600}},
        {{0, 0, 1920, 1200}, {}, {160, 0, 1600, 1200}}, // no window manager: no frame
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.usable.width << "x" << row.usable.height
                                        << " frame top " << row.frame.top);
        EXPECT_EQ(OpeningWindowPlace(row.usable, row.frame), row.expected);
    }
}

} // namespace
