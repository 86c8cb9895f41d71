// The mapping between the window's pixels and the picture's: scale, origin and the black border.
#include "platform/DisplayMode.h"

#include <gtest/gtest.h>

#include <optional>

using namespace platform;

namespace {

TEST(PictureMapping, CentresAndScalesByTheLargestWholeFactor) {
    struct Row {
        Size window;
        Point offset;
        int scale;
    };
    const Row rows[] = {
        {{800, 600}, {0, 0}, 1},       {{1024, 768}, {112, 84}, 1},   {{1600, 1200}, {0, 0}, 2},
        {{1920, 1080}, {560, 240}, 1}, {{2560, 1440}, {480, 120}, 2},
    };
    for (const Row& row : rows) {
        const PictureMapping mapping = PictureMapping::ForWindow(row.window);
        EXPECT_EQ(mapping.offset, row.offset) << row.window.width << "x" << row.window.height;
        EXPECT_EQ(mapping.scale, row.scale) << row.window.width << "x" << row.window.height;
    }
}

TEST(PictureMapping, MapsWindowPositionsBackAndRefusesTheBlackBorder) {
    const PictureMapping mapping = PictureMapping::ForWindow({2560, 1440});
    EXPECT_EQ(mapping.toPicture({480, 120}), (Point{0, 0}));
    EXPECT_EQ(mapping.toPicture({481, 121}), (Point{0, 0}));
    EXPECT_EQ(mapping.toPicture({482, 122}), (Point{1, 1}));
    EXPECT_EQ(mapping.toPicture({480 + 1599, 120 + 1199}), (Point{799, 599}));
    EXPECT_EQ(mapping.toPicture({479, 500}), std::nullopt);
    EXPECT_EQ(mapping.toPicture({480 + 1600, 500}), std::nullopt);
    EXPECT_EQ(mapping.toPicture({600, 120 + 1200}), std::nullopt);
}

// The window's own sizes, as a user may make them: the scale, where the picture lands, and where
// its corners and the pixels just outside them map.
TEST(PictureMapping, WindowSizesGiveTheScaleOriginAndCornerMapping) {
    struct Row {
        Size window;
        int scale;
        Point origin;
    };
    const Row rows[] = {
        {{800, 600}, 1, {0, 0}},      {{1599, 1199}, 1, {399, 299}}, {{1600, 1200}, 2, {0, 0}},
        {{2000, 1300}, 2, {200, 50}}, {{3840, 2160}, 3, {720, 180}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.window.width << "x" << row.window.height);
        const PictureMapping mapping = PictureMapping::ForWindow(row.window);
        EXPECT_EQ(mapping.scale, row.scale);
        EXPECT_EQ(mapping.offset, row.origin);
        const int right = row.origin.x + 800 * row.scale - 1; // last window pixel of the picture
        const int bottom = row.origin.y + 600 * row.scale - 1;
        EXPECT_EQ(mapping.toPicture(row.origin), (Point{0, 0}));
        EXPECT_EQ(mapping.toPicture({right, row.origin.y}), (Point{799, 0}));
        EXPECT_EQ(mapping.toPicture({row.origin.x, bottom}), (Point{0, 599}));
        EXPECT_EQ(mapping.toPicture({right, bottom}), (Point{799, 599}));
        // The last window pixel of the first picture pixel.
        EXPECT_EQ(mapping.toPicture({row.origin.x + row.scale - 1, row.origin.y + row.scale - 1}),
                  (Point{0, 0}));
        EXPECT_EQ(mapping.toPicture({row.origin.x - 1, row.origin.y}), std::nullopt);
        EXPECT_EQ(mapping.toPicture({row.origin.x, row.origin.y - 1}), std::nullopt);
        EXPECT_EQ(mapping.toPicture({right + 1, bottom}), std::nullopt);
        EXPECT_EQ(mapping.toPicture({right, bottom + 1}), std::nullopt);
    }
}

} // namespace
