// The picture catalogue, the drawing surface before and after it initialises, and tile drawing.
#include "platform/Application.h"
#include "screen/DXDraw.h"
#include "screen/DXImageList.h"
#include "screen/Tiles.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using platform::Transparency;

// Checks each picture by name against a table of expected size, source bit depth and transparency.
TEST(Catalogue, HoldsEveryPictureWithItsSizeFormatAndTransparency) {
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
    const screen::DXImageList catalogue;
    // ASSERT stops the test here if the count differs. Once the loop below also finds all eight
    // names, an equal count means the catalogue holds no other entries.
    ASSERT_EQ(catalogue.entries().size(), std::size(rows));
    for (const Row& row : rows) {
        const platform::Image& image = catalogue.find(row.name);
        // The extra parentheses keep the comma in the brace initialiser from splitting the macro's
        // arguments.
        EXPECT_EQ(image.size(), (platform::Size{row.width, row.height})) << row.name;
        EXPECT_EQ(image.sourceBitsPerPixel(), row.bitsPerPixel) << row.name;
        EXPECT_EQ(image.transparency(), row.transparency) << row.name;
    }
    // Black is see-through in the overlay, its grey lines are not.
    const platform::Image& cells = catalogue.find("cells");
    EXPECT_FALSE(cells.isTransparentAt(0, 0));
    EXPECT_TRUE(cells.isTransparentAt(1, 1));
    EXPECT_FALSE(cells.isTransparentAt(768, 254 - 1));
}

// A lookup in any letter case returns the same object, so addresses are compared. Names that
// differ by more than case, including an empty name and one with a trailing space, must throw
// runtime_error with the name quoted as given.
TEST(Catalogue, LookupIgnoresLetterCaseAndNamesTheMissingPicture) {
    const screen::DXImageList catalogue;
    EXPECT_EQ(&catalogue.find("Author"), &catalogue.find("author"));
    EXPECT_EQ(&catalogue.find("TYP3"), &catalogue.find("typ3"));
    struct Row {
        const char* name;
        const char* message;
    };
    const Row rows[] = {{"typ5", "Image 'typ5' not found"},
                        {"", "Image '' not found"},
                        {"author ", "Image 'author ' not found"}};
    for (const Row& row : rows) {
        try {
            // If find returns, ADD_FAILURE records it and the loop goes on to the next row. An
            // exception of another type is not caught here and fails the test through gtest.
            catalogue.find(row.name);
            ADD_FAILURE() << row.name << " was found";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), row.message);
        }
    }
}

// Each test gets a fresh application, a surface bound to it and a catalogue. pictures is built
// from catalogue, so catalogue must be declared first, because members initialise in declaration
// order.
class Surface : public testing::Test {
protected:
    platform::Application application{"Pelkar_Editor"};
    screen::DXDraw surface{application};
    screen::DXImageList catalogue;
    screen::TilePictures pictures{catalogue};
};

TEST_F(Surface, CannotDrawUntilInitialisedAndThenStartsBlack) {
    // Before initialize, present and fill run on a surface that cannot draw. The red fill must not
    // survive, since the back surface later reads 0 at (0, 0).
    EXPECT_FALSE(surface.canDraw());
    surface.present(); // does nothing
    EXPECT_FALSE(application.display().isOpen());
    surface.fill(platform::Rgb565(255, 0, 0));
    bool initialised = false;
    // The callback is set before initialize, so it sees canDraw at the moment it fires.
    surface.onInitialize = [&] { initialised = surface.canDraw(); };
    surface.initialize();
    EXPECT_TRUE(initialised);
    EXPECT_EQ(surface.backSurface().pixel(0, 0), 0);
    EXPECT_EQ(surface.backSurface().size(), platform::kPictureSize);
}

// Cells 0 and 263 get types 2 and 4, and cell 1 keeps its default 0. The values 9 and -1 lie
// outside the tile types.
TEST_F(Surface, TilesLandOnTheirCellOriginsAndOtherValuesDrawNothing) {
    level::LevelGrid grid;
    grid.setCell(0, 2);
    grid.setCell(263, 4);
    grid.setCell(100, 9);
    grid.setCell(101, -1);
    surface.fill(platform::Rgb565(0, 0, 255));
    screen::RedrawAllCells(surface, pictures, grid);
    const platform::Bitmap& back = surface.backSurface();
    const platform::Image& typ2 = catalogue.find("typ2");
    const platform::Image& typ4 = catalogue.find("typ4");
    const platform::Image& typ0 = catalogue.find("typ0");
    // Cell 0 covers (16, 11) to (46, 32) exactly.
    EXPECT_EQ(back.pixel(16, 11), typ2.pixels().pixel(0, 0));
    EXPECT_EQ(back.pixel(46, 32), typ2.pixels().pixel(30, 21));
    // Points one past the tile's right and bottom edges keep the blue fill.
    EXPECT_EQ(back.pixel(47, 20), platform::Rgb565(0, 0, 255)) << "the gap under the grid line";
    EXPECT_EQ(back.pixel(46, 33), platform::Rgb565(0, 0, 255)) << "the gap under the grid line";
    EXPECT_EQ(back.pixel(48, 11), typ0.pixels().pixel(0, 0)) << "cell 1 holds 0: black";
    // Cell 263 at (752, 241) to (782, 262); nothing beyond.
    EXPECT_EQ(back.pixel(752, 241), typ4.pixels().pixel(0, 0));
    EXPECT_EQ(back.pixel(782, 262), typ4.pixels().pixel(30, 21));
    EXPECT_EQ(back.pixel(783, 262), platform::Rgb565(0, 0, 255));
    EXPECT_EQ(back.pixel(782, 263), platform::Rgb565(0, 0, 255));
    // Cells holding 9 and -1 keep the canvas as it was.
    for (level::CellIndex cell : {100, 101}) {
        const level::ScreenPoint origin = level::CellOrigin(cell);
        EXPECT_EQ(back.pixel(origin.x + 15, origin.y + 10), platform::Rgb565(0, 0, 255)) << cell;
    }
}

} // namespace
