// Pictures decoded from BMP bytes and drawn at their edges, colour-keyed and opaque.
#include "BmpBytes.h"
#include "pixels/Image.h"
#include "pixels/Pixels.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace platform;

namespace {

TEST(ImageDraw, ColourKeyedDrawLeavesTheKeyColourAndClipsAtEveryEdge) {
    const Image image = Image::FromBmp(SmallBmp(), Transparency::ColourKeyed, {0, 0, 0});
    ASSERT_EQ(image.size(), (Size{4, 3}));
    EXPECT_EQ(image.sourceBitsPerPixel(), 24);
    constexpr Pixel kBackground = Rgb565(1 << 3, 2 << 2, 3 << 3);
    Bitmap target(6, 5, kBackground);
    image.draw(target.target(), {-1, 2}); // hangs over the left and the bottom edge
    // Row 0 of the picture lands on y 2: picture x 0 falls off, x 1 is see-through, x 2 white.
    EXPECT_EQ(target.pixel(0, 2), kBackground);
    EXPECT_EQ(target.pixel(1, 2), Rgb565(255, 255, 255));
    EXPECT_EQ(target.pixel(2, 2), kBackground);
    // Picture (3, 2) lands on (2, 4), the last row.
    EXPECT_EQ(target.pixel(2, 4), Rgb565(10, 200, 30));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(target.pixel(x, y), kBackground) << x << "," << y;
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(target.pixel(5, y), kBackground);
}

TEST(ImageDraw, OpaqueDrawCopiesBlackToo) {
    const Image image = Image::FromBmp(SmallBmp());
    Bitmap target(4, 3, Rgb565(255, 0, 0));
    image.draw(target.target(), {0, 0}, {1, 0, 2, 3});
    EXPECT_EQ(target.pixel(0, 0), Rgb565(255, 0, 0)); // outside the clip
    EXPECT_EQ(target.pixel(1, 0), Rgb565(0, 0, 0));
    EXPECT_EQ(target.pixel(2, 0), Rgb565(255, 255, 255));
    EXPECT_EQ(target.pixel(3, 2), Rgb565(255, 0, 0)); // outside the clip
}

TEST(ImageDraw, RejectsBytesThatAreNoPicture) {
    const std::vector<unsigned char> garbage{'B', 'M', 1, 2, 3};
    EXPECT_THROW(Image::FromBmp(garbage), std::runtime_error);
}

} // namespace
