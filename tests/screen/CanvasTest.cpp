// The canvas before and after it initialises, tile drawing on it, and what a target keeping its
// pixels holds against a fresh composition.
#include "screen/Canvas.h"
#include "application/Application.h"
#include "drawing/PictureCatalogue.h"
#include "screen/Tiles.h"
#include "toolkit/Redraw.h"
#include "toolkit/Window.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class CanvasTest : public testing::Test {
protected:
    platform::Application application{"Pelkar_Editor"};
    screen::Canvas surface{application};
    drawing::PictureCatalogue catalogue;
    drawing::TilePictures pictures{catalogue};
};

TEST_F(CanvasTest, CannotDrawUntilInitialisedAndThenStartsBlack) {
    EXPECT_FALSE(surface.canDraw());
    surface.present(); // does nothing
    EXPECT_FALSE(application.display().isOpen());
    surface.fill(platform::Rgb565(255, 0, 0));
    bool initialised = false;
    surface.onInitialize = [&] { initialised = surface.canDraw(); };
    surface.initialize();
    EXPECT_TRUE(initialised);
    EXPECT_EQ(surface.backSurface().pixel(0, 0), 0);
    EXPECT_EQ(surface.backSurface().size(), platform::kPictureSize);
}

TEST_F(CanvasTest, TilesLandOnTheirCellOriginsAndOtherValuesDrawNothing) {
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

// A target that keeps its pixels and gets only the changed areas composed always holds what a
// fresh composition of the whole screen gives: here with a filled panel over part of the canvas
// that moves and hides, changes beside it, pictures drawn under it and again where they are.
TEST_F(CanvasTest, ATargetKeepingItsPixelsAlwaysHoldsWhatAFreshCompositionGives) {
    platform::Window root;
    root.setSize(platform::kPictureSize);
    screen::Canvas& canvas = root.addChild<screen::Canvas>(application);
    canvas.setSize(platform::kPictureSize);
    platform::Control& panel = root.addChild<platform::Control>();
    panel.setFillColour(platform::Rgb565(0, 255, 0));
    panel.setPosition({13, 5});
    panel.setSize({21, 10});
    platform::Redraw changed;
    changed.add(root.bounds());
    root.setInvalidationHandler([&](platform::Rect area) { changed.add(area); });

    platform::Bitmap kept(platform::kPictureSize.width, platform::kPictureSize.height, 0x1234);
    const platform::PixelTarget target = kept.target();
    const platform::Image& tile = catalogue.find("typ3");
    struct Step {
        const char* name;
        std::function<void()> action;
    };
    const Step steps[] = {
        {"first", [] {}},
        // Fills beside the panel: left of it, right of it, above it.
        {"changes beside the panel",
         [&] {
             canvas.fill(0xf800, {8, 0, 5, 8});
             canvas.fill(0xf800, {34, 0, 6, 8});
             canvas.fill(0xf800, {16, 0, 8, 4});
         }},
        {"panel hidden", [&] { panel.hide(); }},
        {"panel shown", [&] { panel.show(); }},
        {"change in the rows of the panel",
         [&] {
             canvas.fill(0x001f, {0, 14, 800, 1});
         }},
        {"panel moved",
         [&] {
             panel.setPosition({30, 12});
         }},
        {"picture drawn under the panel",
         [&] {
             canvas.draw(tile, {25, 9});
         }},
        {"canvas filled", [&] { canvas.fill(0x7bef); }},
        {"picture drawn at the screen's corner",
         [&] {
             canvas.draw(tile, {785, 590});
         }},
        {"picture drawn again where it is",
         [&] {
             canvas.draw(tile, {785, 590});
             EXPECT_FALSE(changed.isPending()) << "nothing changed, nothing to redraw";
         }},
        {"panel hidden again", [&] { panel.hide(); }},
    };
    for (const Step& step : steps) {
        step.action();
        for (const platform::Rect& area : changed.rectangles())
            root.paintTree(target, {0, 0}, area);
        changed = {};
        platform::Bitmap fresh(platform::kPictureSize.width, platform::kPictureSize.height);
        root.paintTree(fresh.target(), {0, 0}, root.bounds());
        EXPECT_TRUE(kept == fresh) << step.name;
    }
}

} // namespace
