// The picture catalogue: every built-in picture with its size, format and transparency, and its
// lookup.
#include "drawing/PictureCatalogue.h"

#include <gtest/gtest.h>

#include <stdexcept>

using platform::Transparency;

namespace {

// The table is the whole catalogue: each row names one picture with its width and height in
// pixels, its stored depth and how its transparency is decided.
TEST(PictureCatalogue, HoldsEveryPictureWithItsSizeFormatAndTransparency) {
    struct Row {
        const char* name;
        int width;
        int height;
        int bitsPerPixel;
        Transparency transparency;
    };
    const Row rows[] = {
        {"author", 123, 123, 24, Transparency::ColourKeyed},
        {"cells", 769, 255, 8, Transparency::ColourKeyed},
        {"cur", 31, 22, 24, Transparency::Opaque},
        {"typ0", 31, 22, 24, Transparency::Opaque},
        {"typ1", 31, 22, 24, Transparency::Opaque},
        {"typ2", 31, 22, 24, Transparency::Opaque},
        {"typ3", 31, 22, 24, Transparency::Opaque},
        {"typ4", 31, 22, 24, Transparency::Opaque},
    };
    const drawing::PictureCatalogue catalogue;
    // ASSERT stops the test when the counts differ, so a picture added to or dropped from the
    // catalogue fails here rather than going unchecked by the name loop.
    ASSERT_EQ(catalogue.entries().size(), std::size(rows));
    for (const Row& row : rows) {
        // find throws std::runtime_error for an unknown name, as the next test shows, so a row
        // naming no picture ends the test with that exception.
        const platform::Image& image = catalogue.find(row.name);
        EXPECT_EQ(image.size(), (platform::Size{row.width, row.height})) << row.name;
        EXPECT_EQ(image.sourceBitsPerPixel(), row.bitsPerPixel) << row.name;
        EXPECT_EQ(image.transparency(), row.transparency) << row.name;
    }
    // Black is see-through in the overlay, its grey lines are not.
    const platform::Image& cells = catalogue.find("cells");
    EXPECT_FALSE(cells.isTransparentAt(0, 0));
    EXPECT_TRUE(cells.isTransparentAt(1, 1));
    // (768, 253) is the last column of the 769 by 255 picture, one row above its last row (254).
    EXPECT_FALSE(cells.isTransparentAt(768, 254 - 1));
}

TEST(PictureCatalogue, LookupIgnoresLetterCaseAndNamesTheMissingPicture) {
    const drawing::PictureCatalogue catalogue;
    // Comparing addresses proves that both spellings reach the one stored image, not two equal
    // copies.
    EXPECT_EQ(&catalogue.find("Author"), &catalogue.find("author"));
    EXPECT_EQ(&catalogue.find("TYP3"), &catalogue.find("typ3"));
    struct Row {
        const char* name;
        const char* message;
    };
    // A name one past the last typ, an empty name and a name with a trailing space: lookup neither
    // trims nor stops at a prefix, and the message quotes the name exactly as given.
    const Row rows[] = {{"typ5", "Image 'typ5' not found"},
                        {"", "Image '' not found"},
                        {"author ", "Image 'author ' not found"}};
    for (const Row& row : rows) {
        try {
            catalogue.find(row.name);
            // ADD_FAILURE records the failure but lets the loop go on, so the remaining rows are
            // still checked.
            ADD_FAILURE() << row.name << " was found";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), row.message);
        }
    }
}

} // namespace
