// The display mode choice, the picture mapping, the message box text rule, drawing of pictures
// at their edges, and the application object's routing of events.
#include "platform/Application.h"
#include "platform/Display.h"
#include "platform/DisplayCalls.h"
#include "platform/DisplayMode.h"
#include "platform/FailureReport.h"
#include "platform/Framebuffer.h"
#include "platform/Image.h"
#include "platform/MessageBox.h"
#include "platform/Pixels.h"
#include "platform/Redraw.h"
#include "platform/Sdl.h"
#include "platform/testing/DisplayProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

using namespace platform;

namespace {

// One row of the parametrised suite: the name becomes the test's name, the modes are the list a
// display reports, and the expected mode is the choice or nullopt when no mode qualifies.
struct ModeCase {
    const char* name;
    std::vector<DisplayMode> modes;
    std::optional<DisplayMode> expected;
};

class ModeChoice : public testing::TestWithParam<ModeCase> {};

// Each row runs this one check, so the rows below carry the whole rule that ChooseDisplayMode is
// held to.
TEST_P(ModeChoice, PicksTheModeOfTheFirstPassThatMatches) {
    EXPECT_EQ(ChooseDisplayMode(GetParam().modes), GetParam().expected);
}

// The rows expect this order. Take an exact 800 x 600 if listed, even past a larger 1600 x 1200
// 4:3 mode. Without one, take the smallest 4:3 mode at least 800 x 600 (1024 x 768, not 1600 x
// 1200 or the 1280 x 720 listed first). Then take the smallest mode large enough of any ratio
// (1280 x 720 before 1920 x 1080). Among equal widths, take the tallest. 799 x 600 and 800 x 599
// each miss one side, so they give nullopt. The name-generating lambda needs each row name to be
// unique and usable as a test name.
INSTANTIATE_TEST_SUITE_P(
    Modes, ModeChoice,
    testing::Values(ModeCase{"ExactModeWhateverItsDepth",
                             {{1024, 768, 32, 60}, {800, 600, 32, 60}, {640, 480, 16, 60}},
                             DisplayMode{800, 600, 32, 60}},
                    ModeCase{"ExactModeWinsOverSmaller4By3",
                             {{1600, 1200, 16}, {800, 600, 24}},
                             DisplayMode{800, 600, 24}},
                    ModeCase{"SmallestFourByThreeAboveWhenNoExact",
                             {{1280, 720, 32}, {1600, 1200, 32}, {1024, 768, 32}, {640, 480, 32}},
                             DisplayMode{1024, 768, 32}},
                    ModeCase{"FirstLargeEnoughOfAnyRatioInAscendingOrder",
                             {{1920, 1080, 32}, {1280, 720, 32}, {640, 480, 32}},
                             DisplayMode{1280, 720, 32}},
                    ModeCase{"PortraitModeTakesTheTallestOfItsWidth",
                             {{900, 1000, 32}, {900, 1600, 32}, {900, 1200, 32}},
                             DisplayMode{900, 1600, 32}},
                    ModeCase{"NothingLargeEnough",
                             {{640, 480, 16}, {799, 600, 16}, {800, 599, 16}},
                             std::nullopt},
                    ModeCase{"NoModesAtAll", {}, std::nullopt}),
    [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// Worked rows: 1024 x 768 stays at scale 1 with offset ((1024-800)/2, (768-600)/2) = (112, 84).
// For 1920 x 1080, 1080/600 is 1.8, so the scale is 1 at (560, 240). For 2560 x 1440 the factors
// are 3.2 and 2.4, so the smaller whole one, 2, gives a 1600 x 1200 picture at (480, 120).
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

// At scale 2 and offset (480, 120), each picture pixel covers a 2 x 2 block. Both (480, 120) and
// (481, 121) give (0, 0), and (482, 122) starts (1, 1). The picture's last window column is 480 +
// 1599. The three nullopt cases lie one pixel left of, right of and below the picture.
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
    // The 1599 x 1199 row shows the centring rounds down: (1599-800)/2 is 399.5, giving 399. In
    // the 2000 x 1300 row, factors 2.5 and 2.16 give scale 2 at ((2000-1600)/2, (1300-1200)/2) =
    // (200, 50). For 3840 x 2160, factors 4.8 and 3.6 give scale 3, a 2400 x 1800 picture at (720,
    // 180).
    const Row rows[] = {
        {{800, 600}, 1, {0, 0}},      {{1599, 1199}, 1, {399, 299}}, {{1600, 1200}, 2, {0, 0}},
        {{2000, 1300}, 2, {200, 50}}, {{3840, 2160}, 3, {720, 180}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.window.width << "x" << row.window.height);
        const PictureMapping mapping = PictureMapping::ForWindow(row.window);
        EXPECT_EQ(mapping.scale, row.scale);
        EXPECT_EQ(mapping.offset, row.origin);
        // For the 2000 x 1300 row this is 200 + 1600 - 1 = 1799, the window column mapping to
        // picture column 799.
        const int right = row.origin.x + 800 * row.scale - 1; // last window pixel of the picture
        const int bottom = row.origin.y + 600 * row.scale - 1;
        EXPECT_EQ(mapping.toPicture(row.origin), (Point{0, 0}));
        EXPECT_EQ(mapping.toPicture({right, row.origin.y}), (Point{799, 0}));
        EXPECT_EQ(mapping.toPicture({row.origin.x, bottom}), (Point{0, 599}));
        EXPECT_EQ(mapping.toPicture({right, bottom}), (Point{799, 599}));
        // The last window pixel of the first picture pixel.
        EXPECT_EQ(mapping.toPicture({row.origin.x + row.scale - 1, row.origin.y + row.scale - 1}),
                  (Point{0, 0}));
        // Each of these four points lies one window pixel outside a picture edge, so each falls on
        // the black border and must map to nothing.
        EXPECT_EQ(mapping.toPicture({row.origin.x - 1, row.origin.y}), std::nullopt);
        EXPECT_EQ(mapping.toPicture({row.origin.x, row.origin.y - 1}), std::nullopt);
        EXPECT_EQ(mapping.toPicture({right + 1, bottom}), std::nullopt);
        EXPECT_EQ(mapping.toPicture({right, bottom + 1}), std::nullopt);
    }
}

// Where the window opens: 800 x 600 times the largest whole factor that fits the usable desktop
// area, centred in it.
TEST(OpeningWindowPlace, LargestWholeFactorThatFitsTheUsableAreaCentred) {
    struct Row {
        Rect usable;
        Rect expected;
    };
    // Worked rows: on 3840 x 1760, 1760/600 is 2.93, so scale 2 gives 1600 x 1200 at
    // ((3840-1600)/2, (1760-1200)/2) = (1120, 280). With the top panel the height is 1172, under
    // 1200, so scale 1 lands at y = 28 + (1172-600)/2 = 314. On the second monitor the x is 1920 +
    // (2560-1600)/2 = 2400. The result is offset by the usable area's own corner.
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
    // The rows show this frame adds 21 above, 1 below and 1 on each side. A 1600 x 1200 window
    // therefore needs 1602 x 1222 to fit with its frame.
    const FrameExtents openbox{1, 21, 1, 1};
    struct Row {
        Rect usable;
        FrameExtents frame;
        Rect expected;
    };
    // Worked first row: 1222 exceeds 1200, so scale 1 gives a framed 802 x 622 window. It centres
    // at x = (1920-802)/2 + 1 = 560 and y = (1200-622)/2 + 21 = 310. In the 800 x 600 row even the
    // framed picture is too large, so the frame's corner sits at (0, 0) and the window at (1, 21).
    // An empty frame behaves as the unframed test above.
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

// The one full-screen rule, over the screens (the desktop's mode), the modes a display lists and
// the moment: as the window opens, or from a window on the desktop.
TEST(ChooseFullScreen, ModeWayAndWhenOverScreensModesAndMoments) {
    // Three mode lists: one holding an exact 800 x 600, one with only larger modes where 1024 x
    // 768 is the 4:3 pick, and one where nothing is large enough.
    const std::vector<DisplayMode> withExact{{640, 480, 32}, {800, 600, 32}, {1920, 1080, 32}};
    const std::vector<DisplayMode> noExact{{1920, 1080, 32}, {1024, 768, 32}};
    const std::vector<DisplayMode> tooSmall{{640, 480, 32}};
    const DisplayMode exact{800, 600, 32};
    const DisplayMode fourByThree{1024, 768, 32};
    using enum FullScreenWay;
    using enum FullScreenMoment;
    struct Row {
        const char* name;
        std::vector<DisplayMode> modes;
        std::optional<Size> desktop;
        FullScreenWay fitting;
        FullScreenMoment moment;
        FullScreenChoice expected;
    };
    // Per the rows, the mode is ChooseDisplayMode's pick. The way is ExclusiveMode unless the
    // desktop already is 800 x 600, where the given fitting way is kept. With no mode the way is
    // DesktopAsItIs. The third field is true only for a desktop already in the mode while the
    // window is opening. An unknown desktop is treated as a different one.
    const Row rows[] = {
        {"large desktop, opening",
         withExact,
         Size{1920, 1080},
         ExclusiveMode,
         Opening,
         {exact, ExclusiveMode, false}},
        {"large desktop, from the window",
         withExact,
         Size{1920, 1080},
         DesktopAsItIs,
         FromWindow,
         {exact, ExclusiveMode, false}},
        {"desktop in the mode, opening (X11)",
         withExact,
         Size{800, 600},
         ExclusiveMode,
         Opening,
         {exact, ExclusiveMode, true}},
        {"desktop in the mode, opening (Windows)",
         withExact,
         Size{800, 600},
         DesktopAsItIs,
         Opening,
         {exact, DesktopAsItIs, true}},
        {"desktop in the mode, from the window (X11)",
         withExact,
         Size{800, 600},
         ExclusiveMode,
         FromWindow,
         {exact, ExclusiveMode, false}},
        {"desktop in the mode, from the window (Windows)",
         withExact,
         Size{800, 600},
         DesktopAsItIs,
         FromWindow,
         {exact, DesktopAsItIs, false}},
        {"no 800 x 600: 4:3 above",
         noExact,
         Size{1920, 1080},
         DesktopAsItIs,
         Opening,
         {fourByThree, ExclusiveMode, false}},
        {"desktop unknown",
         withExact,
         std::nullopt,
         DesktopAsItIs,
         Opening,
         {exact, ExclusiveMode, false}},
        {"no mode large enough",
         tooSmall,
         Size{640, 480},
         ExclusiveMode,
         Opening,
         {std::nullopt, DesktopAsItIs, false}},
        {"no modes listed",
         {},
         Size{1920, 1080},
         ExclusiveMode,
         FromWindow,
         {std::nullopt, DesktopAsItIs, false}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ChooseFullScreen(row.modes, row.desktop, row.fitting, row.moment), row.expected)
            << row.name;
}

// The framebuffer part over window sizes, smaller than the picture included: a new framebuffer
// is black outside the picture and shown whole, the picture's pixels as composed, and of a
// framebuffer smaller than the picture the part that fits; later frames show only what changed.
class RecordedCalls : public DisplayCalls {
public:
    // One entry per update call, holding that call's rectangles in order, so a test can count
    // calls and read their areas.
    std::vector<std::vector<SDL_Rect>> updates;
    // Records the areas and then still forwards them to the base call, so the hidden window really
    // is updated and its surface can be read back.
    bool update(SDL_Window* window, std::span<const SDL_Rect> areas) override {
        updates.emplace_back(areas.begin(), areas.end());
        return DisplayCalls::update(window, areas);
    }
};

TEST(Framebuffer, BlackOutsideThePictureAtEverySizeShownWhole) {
    SdlSession sdl;
    const Pixel colour = Rgb565(200, 40, 90);
    // Writes the colour into each pixel of the requested area of the target. The test expects the
    // framebuffer to ask for the dirty area in picture coordinates and to do the scaling itself.
    const auto fill = [colour](const PixelTarget& target, Rect area) {
        for (int y = area.y; y < area.bottom(); ++y)
            for (int x = area.x; x < area.right(); ++x)
                target.at(x, y) = colour;
    };
    // The sizes include windows smaller than the picture (1 x 1, 400 x 300, 799 x 599) and sizes
    // that are no whole multiple of it, so both clipping and centring margins are exercised.
    const Size sizes[] = {{1, 1},     {400, 300},   {799, 599},   {800, 600},
                          {801, 601}, {1599, 1199}, {1600, 1200}, {2000, 1300}};
    for (const Size size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        WindowPointer window{
            SDL_CreateWindow("Pelkar_Editor", 0, 0, size.width, size.height, SDL_WINDOW_HIDDEN)};
        ASSERT_NE(window, nullptr) << SDL_GetError();
        SDL_Surface* surface = SDL_GetWindowSurface(window.get());
        ASSERT_NE(surface, nullptr);
        // Whatever the window showed before: not black.
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 255, 255));

        Framebuffer framebuffer;
        RecordedCalls calls;
        // A fresh Framebuffer's first check reports New, which is what makes the following present
        // fill the margin black and show the whole window.
        ASSERT_EQ(framebuffer.check(window.get()), Framebuffer::State::New);
        const Rect screen{0, 0, kPictureSize.width, kPictureSize.height};
        const std::span<const Rect> whole(&screen, 1);
        EXPECT_EQ(framebuffer.present(window.get(), calls, fill, whole, whole),
                  Framebuffer::PresentResult::Shown);
        // A new framebuffer must produce exactly one update call with one rectangle, the full
        // window, even though only the picture area was passed as changed.
        ASSERT_EQ(calls.updates.size(), 1u);
        ASSERT_EQ(calls.updates[0].size(), 1u);
        EXPECT_EQ((Rect{calls.updates[0][0].x, calls.updates[0][0].y, calls.updates[0][0].w,
                        calls.updates[0][0].h}),
                  (Rect{0, 0, size.width, size.height}))
            << "a new framebuffer is shown whole, its margin included";

        // The picture's rectangle in window coordinates; for windows smaller than the picture it
        // reaches past the window, and only the window's own pixels are checked below.
        const PictureMapping mapping = PictureMapping::ForWindow(size);
        const Rect picture{mapping.offset.x, mapping.offset.y, kPictureSize.width * mapping.scale,
                           kPictureSize.height * mapping.scale};
        int wrong = 0;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                Uint32 value = 0;
                // Reads one pixel of BytesPerPixel bytes from its row (pitch bytes apart) into a
                // 32-bit value, so the check works whatever the surface's pixel size.
                std::memcpy(&value,
                            static_cast<const unsigned char*>(surface->pixels) +
                                y * surface->pitch + x * surface->format->BytesPerPixel,
                            surface->format->BytesPerPixel);
                // Alpha is masked off so that whatever alpha the surface stores cannot turn a
                // black margin pixel into a non-zero value.
                value &= ~surface->format->Amask;
                Uint8 red = 0;
                Uint8 green = 0;
                Uint8 blue = 0;
                SDL_GetRGB(value, surface->format, &red, &green, &blue);
                const bool inside = picture.contains({x, y});
                // Inside the picture the read-back colour is passed through Rgb565 before
                // comparing, since the surface may keep more bits than the 565 colour that was
                // drawn. Outside, the pixel must be exactly black, overwriting the white filled in
                // earlier.
                const bool right = inside ? Rgb565(red, green, blue) == colour
                                          : red == 0 && green == 0 && blue == 0;
                wrong += right ? 0 : 1;
            }
        EXPECT_EQ(wrong, 0);

        // The next frame shows only the changed area, as the picture maps it into the window.
        const Rect changed{100, 100, 10, 10};
        const std::span<const Rect> part(&changed, 1);
        ASSERT_EQ(framebuffer.check(window.get()), Framebuffer::State::Unchanged);
        EXPECT_EQ(framebuffer.present(window.get(), calls, fill, part, part),
                  Framebuffer::PresentResult::Shown);
        // The changed picture area is mapped by scale and offset and then clipped to the window.
        // For 2000 x 1300 (scale 2 at (200, 50)) that is (400, 250, 20, 20). For a 1 x 1 window
        // the clip is empty, so no second update call is expected.
        const Rect fitting =
            Rect{mapping.offset.x + 100 * mapping.scale, mapping.offset.y + 100 * mapping.scale,
                 10 * mapping.scale, 10 * mapping.scale}
                .intersected({0, 0, size.width, size.height});
        const std::size_t expectedUpdates = fitting.isEmpty() ? 1u : 2u;
        ASSERT_EQ(calls.updates.size(), expectedUpdates);
        if (!fitting.isEmpty()) {
            const SDL_Rect& shown = calls.updates[1].at(0);
            EXPECT_EQ((Rect{shown.x, shown.y, shown.w, shown.h}), fitting);
        }

        // A switch makes it anew: black and shown whole again.
        framebuffer.markSwitched();
        EXPECT_EQ(framebuffer.check(window.get()), Framebuffer::State::Recreated);
        EXPECT_EQ(framebuffer.present(window.get(), calls, fill, part, part),
                  Framebuffer::PresentResult::Shown);
        EXPECT_EQ(calls.updates.back().size(), 1u);
        EXPECT_EQ(calls.updates.back().at(0).w, size.width);
    }
}

TEST(MessageBoxText, AddsAFullStopOnlyAfterCharactersThatSortAfterIt) {
    struct Row {
        const char* message;
        const char* shown;
    };
    // Per the rows, a full stop is added only when the last character sorts after '.' in ASCII.
    // Letters, digits and '/' qualify. ')' and '-' sort before it, and '.' itself is equal, so
    // those are left alone. An empty message stays empty.
    const Row rows[] = {
        {"File not found", "File not found."},
        {"Display mode cannot be changed (800x600 16bit)",
         "Display mode cannot be changed (800x600 16bit)"},
        {"I/O error 28", "I/O error 28."},
        {"Already a sentence.", "Already a sentence."},
        {"Ends in a dash -", "Ends in a dash -"},
        {"Ends in a slash/", "Ends in a slash/."},
        {"", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(MessageBoxText(row.message), row.shown) << row.message;
}

// A 4 x 3 BMP, 24-bit: row 0 white, black, white, black; rows 1 and 2 black but for (3, 2).
std::vector<unsigned char> SmallBmp() {
    const int width = 4;
    const int height = 3;
    // 4 pixels of 3 bytes is 12, already a multiple of 4, so the rows need no padding.
    const int rowBytes = 12;
    // 54 header bytes, the 14-byte file header and the 40-byte info header, followed by the pixel
    // rows.
    std::vector<unsigned char> file(54 + rowBytes * height, 0);
    // Writes a 32-bit value least significant byte first, the byte order BMP headers use.
    const auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int byte = 0; byte < 4; ++byte)
            file[at + byte] = static_cast<unsigned char>(value >> (8 * byte));
    };
    file[0] = 'B';
    file[1] = 'M';
    // File size at byte 2 and pixel data offset at byte 10. Then come the info header size, width
    // and height; a positive height means rows are stored bottom-up. Planes is 1 and bits per
    // pixel 24; the compression field stays zero from the fill, meaning uncompressed.
    put32(2, static_cast<std::uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    file[26] = 1;
    file[28] = 24;
    const auto pixel = [&](int x, int y, unsigned char red, unsigned char green,
                           unsigned char blue) {
        // Row y is stored at height - 1 - y because of the bottom-up order, and each pixel's bytes
        // are blue, green, red.
        const std::size_t at = 54 + static_cast<std::size_t>(height - 1 - y) * rowBytes + x * 3;
        file[at] = blue;
        file[at + 1] = green;
        file[at + 2] = red;
    };
    pixel(0, 0, 255, 255, 255);
    pixel(2, 0, 255, 255, 255);
    pixel(3, 2, 10, 200, 30);
    return file;
}

// A black 24-bit BMP of the given size (a width that needs no row padding: a multiple of 4).
std::vector<unsigned char> BlackBmp(int width, int height) {
    // Borrows SmallBmp's header and then rewrites the three fields that depend on size; truncating
    // to 54 bytes drops the old pixels so the resize fills all new pixel bytes with zero, which is
    // black.
    std::vector<unsigned char> file = SmallBmp();
    file.resize(54); // its header, with the sizes set below
    file.resize(54 + static_cast<std::size_t>(width) * 3 * height, 0);
    for (int byte = 0; byte < 4; ++byte) {
        // File size, width and height are rewritten least significant byte first at the same
        // offsets put32 used.
        file[2 + byte] = static_cast<unsigned char>(file.size() >> (8 * byte));
        file[18 + byte] = static_cast<unsigned char>(width >> (8 * byte));
        file[22 + byte] = static_cast<unsigned char>(height >> (8 * byte));
    }
    return file;
}

TEST(ImageDraw, ColourKeyedDrawLeavesTheKeyColourAndClipsAtEveryEdge) {
    // Black is the key colour, so the black pixels of the picture must leave the target untouched.
    const Image image = Image::FromBmp(SmallBmp(), Transparency::ColourKeyed, {0, 0, 0});
    ASSERT_EQ(image.size(), (Size{4, 3}));
    EXPECT_EQ(image.sourceBitsPerPixel(), 24);
    // Each channel is a whole step in 565 (8 >> 3 = 1, 8 >> 2 = 2, 24 >> 3 = 3), so the background
    // compares exactly, and it is neither black nor white.
    constexpr Pixel kBackground = Rgb565(1 << 3, 2 << 2, 3 << 3);
    Bitmap target(6, 5, kBackground);
    // Picture pixel (x, y) lands at (x - 1, y + 2), so picture column 0 falls off the left edge
    // and the three picture rows fill target rows 2 to 4.
    image.draw(target.target(), {-1, 2}); // hangs over the left and the bottom edge
    // Row 0 of the picture lands on y 2: picture x 0 falls off, x 1 is see-through, x 2 white.
    EXPECT_EQ(target.pixel(0, 2), kBackground);
    EXPECT_EQ(target.pixel(1, 2), Rgb565(255, 255, 255));
    EXPECT_EQ(target.pixel(2, 2), kBackground);
    // Picture (3, 2) lands on (2, 4), the last row.
    EXPECT_EQ(target.pixel(2, 4), Rgb565(10, 200, 30));
    // Rows 0 and 1 lie above the drawn picture, and target column 5 lies right of the last landing
    // column, 2, so all of them must keep the background.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(target.pixel(x, y), kBackground) << x << "," << y;
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(target.pixel(5, y), kBackground);
}

TEST(ImageDraw, OpaqueDrawCopiesBlackToo) {
    const Image image = Image::FromBmp(SmallBmp());
    Bitmap target(4, 3, Rgb565(255, 0, 0));
    // The clip (1, 0, 2, 3) limits drawing to target columns 1 and 2. Within it an opaque draw
    // copies picture black over the red, while columns 0 and 3 stay red.
    image.draw(target.target(), {0, 0}, {1, 0, 2, 3});
    EXPECT_EQ(target.pixel(0, 0), Rgb565(255, 0, 0)); // outside the clip
    EXPECT_EQ(target.pixel(1, 0), Rgb565(0, 0, 0));
    EXPECT_EQ(target.pixel(2, 0), Rgb565(255, 255, 255));
    EXPECT_EQ(target.pixel(3, 2), Rgb565(255, 0, 0)); // outside the clip
}

TEST(ImageDraw, RejectsBytesThatAreNoPicture) {
    // The 'BM' signature is present but the bytes stop long before the 54-byte header ends, so the
    // load must fail with runtime_error.
    const std::vector<unsigned char> garbage{'B', 'M', 1, 2, 3};
    EXPECT_THROW(Image::FromBmp(garbage), std::runtime_error);
}

// Routing through the application object, with a window of plain controls.
class Recorder : public Control {
public:
    // One line per mouse event with its position, so tests can read which control got which event
    // and in which coordinates.
    std::vector<std::string> log;

protected:
    void mouseDownEvent(const MouseButtonEvent& event) override {
        log.push_back("down " + std::to_string(event.position.x) + "," +
                      std::to_string(event.position.y));
        // The press is logged before the throw, so the log shows the handler ran even when it
        // failed.
        if (throwOnPress)
            throw std::runtime_error("File not found");
    }
    void mouseUpEvent(const MouseButtonEvent& event) override {
        log.push_back("up " + std::to_string(event.position.x) + "," +
                      std::to_string(event.position.y));
    }
    void doubleClickEvent() override { log.push_back("double"); }
    // paint is const, hence the mutable counter; tests use it to tell whether a present painted
    // the controls.
    void paint(const PixelTarget&, Point, Rect) const override { ++paints; }

public:
    bool throwOnPress = false;
    mutable int paints = 0;
};

class Routing : public testing::Test {
protected:
    // Declared first because probe is built from application.display(), and members are
    // constructed in declaration order.
    Application application{"Pelkar_Editor"};
    DisplayProbe probe{application.display()};
    MainWindow window;
    Recorder* bottom = nullptr;
    Recorder* top = nullptr;

    void SetUp() override {
        window.setSize({800, 600});
        // bottom covers the whole 800 x 600 window; top is added after it at (100, 100), 50 x 40,
        // and the routing tests expect the later child to be hit first.
        bottom = &window.addChild<Recorder>();
        bottom->setSize({800, 600});
        top = &window.addChild<Recorder>();
        top->setPosition({100, 100});
        top->setSize({50, 40});
        application.display().open("Pelkar_Editor"); // the box is drawn on the program's screen
        application.start(window);
    }
    void press(Point at, MouseButton button = MouseButton::Left, int clicks = 1) {
        // A press carries the click count so a second press can be sent as a double click; release
        // always sends 1.
        application.deliver(MouseButtonEvent{ButtonAction::Press, button, 0, at, clicks});
    }
    void release(Point at, MouseButton button = MouseButton::Left) {
        application.deliver(MouseButtonEvent{ButtonAction::Release, button, 0, at, 1});
    }
};

TEST_F(Routing, TopmostControlGetsThePressInItsOwnCoordinates) {
    // (110, 105) minus top's position (100, 100) is (10, 5). bottom also covers the point but must
    // get nothing.
    press({110, 105});
    release({110, 105});
    EXPECT_EQ(top->log, (std::vector<std::string>{"down 10,5", "up 10,5"}));
    EXPECT_TRUE(bottom->log.empty());
}

TEST_F(Routing, ReleaseOfAnyButtonGoesToTheControlThatGotThePress) {
    for (MouseButton button : {MouseButton::Left, MouseButton::Right, MouseButton::Middle}) {
        top->log.clear();
        press({110, 105}, button);
        // The release at (400, 300) is outside top, yet it goes to top in its coordinates, (300,
        // 200), for each of the three buttons.
        release({400, 300}, button);
        EXPECT_EQ(top->log, (std::vector<std::string>{"down 10,5", "up 300,200"}));
    }
    EXPECT_TRUE(bottom->log.empty());
}

TEST_F(Routing, SecondPressOfADoubleClickIsAPressAndThenADoubleClick) {
    press({110, 105});
    release({110, 105});
    // A click count of 2 gives a normal down first and then the double click, before the release.
    press({110, 105}, MouseButton::Left, 2);
    release({110, 105});
    EXPECT_EQ(top->log,
              (std::vector<std::string>{"down 10,5", "up 10,5", "down 10,5", "double", "up 10,5"}));
}

TEST_F(Routing, AnExceptionInAHandlerIsShownInTheBoxAndTheLoopGoesOn) {
    top->throwOnPress = true;
    press({110, 105});
    ASSERT_NE(application.messageBox(), nullptr);
    EXPECT_EQ(application.messageBox()->caption(), "Pelkar_Editor");
    // The handler's exception text passes through the same full-stop rule as MessageBoxText, and
    // the caption is the name the Application was made with.
    EXPECT_EQ(application.messageBox()->text(), "File not found.");
    release({110, 105}); // the press's own release still reaches its control
    EXPECT_EQ(top->log.back(), "up 10,5");
    // While the box is open, it takes the input; Enter closes it.
    press({10, 10});
    EXPECT_TRUE(bottom->log.empty());
    application.deliver(KeyEvent{Key::Enter, 0});
    EXPECT_EQ(application.messageBox(), nullptr);
    press({10, 10});
    EXPECT_EQ(bottom->log, (std::vector<std::string>{"down 10,10"}));
}

TEST_F(Routing, MessageBoxClosesByOkButtonEscapeAndSpaceButNotOtherKeys) {
    for (Key key : {Key::Escape, Key::Space}) {
        // A shows that other keys leave the box open; Escape and Space each close it.
        application.showMessage("Disk full");
        application.deliver(KeyEvent{Key::A, 0});
        ASSERT_NE(application.messageBox(), nullptr);
        application.deliver(KeyEvent{key, 0});
        EXPECT_EQ(application.messageBox(), nullptr);
    }
    application.showMessage("Disk full");
    const Rect ok = application.messageBox()->okButtonBounds();
    const Point middle{ok.x + ok.width / 2, ok.y + ok.height / 2};
    press(middle);
    // A press on the OK button released 5 pixels left of it does not count; only press and release
    // both on the button close the box.
    release({ok.x - 5, ok.y}); // released off the button: still open
    ASSERT_NE(application.messageBox(), nullptr);
    press(middle);
    release(middle);
    EXPECT_EQ(application.messageBox(), nullptr);
}

// A control that takes the focus and records the keys and text it gets; with a caret, as a text
// field has, or without, as a list has.
class KeyRecorder : public Control {
public:
    // Taking focus lets the window route key and text events to this control when set as focused.
    explicit KeyRecorder(bool caret) : m_caret(caret) { setFocusPolicy(FocusPolicy::TakesFocus); }
    std::vector<std::string> log;
    bool wantsCaret() const override { return m_caret; }

protected:
    void keyDownEvent(const KeyEvent& event) override {
        log.push_back("key " + std::to_string(static_cast<int>(event.key)));
    }
    void textInputEvent(const TextInputEvent& event) override {
        log.push_back("text " + event.text);
    }

private:
    bool m_caret;
};

// F11 and Alt+Enter switch between full screen and the window before any control sees them,
// whatever has the focus, and the text they may type goes nowhere; other keys go on as before.
// While the box is shown, every key is the box's.
TEST_F(Routing, PresentationSwitchKeysInEveryFocusState) {
    auto& field = window.addChild<KeyRecorder>(true);
    field.setPosition({300, 500});
    field.setSize({150, 20});
    auto& list = window.addChild<KeyRecorder>(false);
    list.setPosition({300, 340});
    list.setSize({150, 150});
    enum class Focus { Nothing, Field, List, MessageBox };
    // Modifiers is a bit set built from the Modifier values, so alt | shift holds both.
    constexpr Modifiers alt = static_cast<unsigned>(Modifier::Alt);
    constexpr Modifiers shift = static_cast<unsigned>(Modifier::Shift);
    constexpr Modifiers control = static_cast<unsigned>(Modifier::Control);
    struct Row {
        Focus focus;
        KeyEvent key;
        bool switches;
    };
    std::vector<Row> rows;
    // Seven keys under each of four focus states, 28 rows in all. F11 and Alt+Enter switch with or
    // without Shift. Plain Enter, Ctrl+Enter and Alt+A do not. Under the box nothing switches.
    for (Focus focus : {Focus::Nothing, Focus::Field, Focus::List, Focus::MessageBox}) {
        const bool box = focus == Focus::MessageBox;
        rows.push_back({focus, {Key::F11, 0}, !box});
        rows.push_back({focus, {Key::F11, shift}, !box});
        rows.push_back({focus, {Key::Enter, alt}, !box});
        rows.push_back({focus, {Key::Enter, alt | shift}, !box});
        rows.push_back({focus, {Key::Enter, 0}, false});
        rows.push_back({focus, {Key::Enter, control}, false});
        rows.push_back({focus, {Key::A, alt}, false});
    }
    const char* focusNames[] = {"nothing", "field", "list", "message box"};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "focus on " << focusNames[static_cast<int>(row.focus)] << ", key "
                     << static_cast<int>(row.key.key) << " with modifiers " << row.key.modifiers);
        // Each row starts from full screen, so a switch shows up as Window.
        application.display().setPresentation(Presentation::FullScreen);
        field.log.clear();
        list.log.clear();
        bottom->log.clear();
        window.setFocusedControl(row.focus == Focus::Field  ? static_cast<Control*>(&field)
                                 : row.focus == Focus::List ? &list
                                                            : nullptr);
        if (row.focus == Focus::MessageBox)
            application.showMessage("Disk full");
        application.deliver(row.key);
        // The text "x" follows each key to check that text typed along with a switch key is
        // dropped, while after other keys it reaches the focused control.
        application.deliver(TextInputEvent{"x"});
        EXPECT_EQ(application.display().presentation(),
                  row.switches ? Presentation::Window : Presentation::FullScreen);
        // The focused control gets both the key and "text x" only when no switch happened and no
        // box is shown.
        const bool reachesControls = !row.switches && row.focus != Focus::MessageBox;
        const std::vector<std::string> typed{"key " + std::to_string(static_cast<int>(row.key.key)),
                                             "text x"};
        EXPECT_EQ(field.log, reachesControls && row.focus == Focus::Field
                                 ? typed
                                 : std::vector<std::string>{});
        EXPECT_EQ(list.log,
                  reachesControls && row.focus == Focus::List ? typed : std::vector<std::string>{});
        EXPECT_TRUE(bottom->log.empty());
        if (row.focus == Focus::MessageBox) {
            // Under the box, each Enter row closes it, whatever the modifiers, Alt+Enter included,
            // which does not switch there. F11 and Alt+A leave it open.
            EXPECT_EQ(application.messageBox() == nullptr, row.key.key == Key::Enter)
                << "keys are the box's: Enter closes it, with any modifiers";
        }
        // Closes any box still open so the next row starts without one.
        while (application.messageBox())
            application.deliver(KeyEvent{Key::Escape, 0});
    }
    // A second switch goes back.
    application.display().setPresentation(Presentation::FullScreen);
    // Two F11 presses switch to the window and back, ending in full screen.
    application.deliver(KeyEvent{Key::F11, 0});
    application.deliver(KeyEvent{Key::F11, 0});
    EXPECT_EQ(application.display().presentation(), Presentation::FullScreen);
}

TEST_F(Routing, QuitStopsEveryFurtherEvent) {
    // After quit, deliver must drop events; the press never reaches top.
    application.quit();
    press({110, 105});
    EXPECT_TRUE(top->log.empty());
}

// The changed area: rectangles merge only where they overlap.
struct DirtyCase {
    const char* name;
    std::vector<Rect> added;
    std::vector<Rect> expected;
};

TEST(Redraw, MergesOnlyOverlappingRectangles) {
    // Worked rows: edges that only touch (0..10 and 10..20) stay apart. (0, 0, 10, 10) and (5, 5,
    // 10, 10) overlap, giving bounds (0, 0, 15, 15). In the third case the first two are apart
    // until (5, 0, 20, 5), spanning x 5 to 25, overlaps both, and all three become (0, 0, 30, 10).
    // A zero-width rectangle is ignored.
    const DirtyCase cases[] = {
        {"apart", {{0, 0, 10, 10}, {100, 100, 5, 5}}, {{0, 0, 10, 10}, {100, 100, 5, 5}}},
        {"touching edges", {{0, 0, 10, 10}, {10, 0, 10, 10}}, {{0, 0, 10, 10}, {10, 0, 10, 10}}},
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 10, 10}}, {{0, 0, 15, 15}}},
        {"inside another", {{0, 0, 50, 50}, {10, 10, 5, 5}}, {{0, 0, 50, 50}}},
        {"merge reaches a third",
         {{0, 0, 10, 10}, {20, 0, 10, 10}, {5, 0, 20, 5}},
         {{0, 0, 30, 10}}},
        {"empty adds nothing", {{0, 0, 0, 10}, {3, 3, 4, 4}}, {{3, 3, 4, 4}}},
    };
    for (const DirtyCase& row : cases) {
        Redraw area;
        for (const Rect& added : row.added)
            area.add(added);
        const std::vector<Rect> got(area.rectangles().begin(), area.rectangles().end());
        EXPECT_EQ(got, row.expected) << row.name;
    }
    Redraw many;
    // Adds MaximumRectangles + 1 rectangles 20 apart, none overlapping, so the count limit is
    // passed by one.
    for (int index = 0; index <= static_cast<int>(Redraw::MaximumRectangles); ++index)
        many.add({index * 20, 0, 10, 10});
    ASSERT_EQ(many.rectangles().size(), 1u) << "too many rectangles become their bounds";
    // The last rectangle starts at 20 * MaximumRectangles, so this expected bound width holds only
    // when MaximumRectangles is 16.
    EXPECT_EQ(many.rectangles()[0], (Rect{0, 0, 20 * 16 + 10, 10}));
}

TEST_F(Routing, AFrameTheFramebufferRefusedIsPresentedAgainNextTime) {
    for (const DisplayCall failing : {DisplayCall::Lock, DisplayCall::Update}) {
        // The first frames settle the framebuffer (the full-screen switch makes a new one).
        application.present();
        // Two presents are run before the check so that screenChanged starts false.
        application.present();
        ASSERT_FALSE(application.screenChanged());
        application.invalidate({10, 20, 30, 40});
        application.invalidate({400, 300, 5, 5});
        bool failed = false;
        // The probe lets each display call through except the one under test; failed confirms that
        // call was actually reached.
        probe.setCallCheck([&](DisplayCall call) {
            failed = failed || call == failing;
            return call != failing;
        });
        application.present();
        EXPECT_TRUE(failed);
        const std::vector<Rect> kept(application.changedRectangles().begin(),
                                     application.changedRectangles().end());
        // A present refused at Lock or at Update keeps both changed rectangles, unmerged since
        // they do not overlap, for the next present.
        EXPECT_EQ(kept, (std::vector<Rect>{{10, 20, 30, 40}, {400, 300, 5, 5}}))
            << static_cast<int>(failing);
        // An empty function removes the check, so the following present succeeds and clears the
        // changed state.
        probe.setCallCheck({});
        application.present();
        EXPECT_FALSE(application.screenChanged()) << static_cast<int>(failing);
    }
}

// The framebuffer keeps what it showed: showing the screen again presents all of it but
// composes only what changed, while a framebuffer made anew is composed whole.
TEST_F(Routing, ShowingTheScreenAgainComposesOnlyWhatChanged) {
    struct Row {
        const char* name;
        std::function<void()> happen;
        bool composed; // the framebuffer is written (locked) and the controls painted
    };
    // Uncovering or reactivation alone only shows the kept framebuffer. A change before
    // uncovering, or a recreated surface, must lock and repaint the controls. Each row must mark
    // the screen changed and end with an Update call.
    const std::vector<Row> rows{
        {"window uncovered", [&] { application.deliver(ExposeEvent{ExposeKind::Repaint}); }, false},
        {"active again", [&] { application.deliver(ActivationEvent{Activation::Activated}); },
         false},
        {"uncovered after a change",
         [&] {
             application.invalidate({100, 100, 10, 10});
             application.deliver(ExposeEvent{ExposeKind::Repaint});
         },
         true},
        {"framebuffer made anew",
         [&] { application.deliver(ExposeEvent{ExposeKind::SurfaceRecreated}); }, true},
    };
    application.present();
    application.present();
    for (const Row& row : rows) {
        ASSERT_FALSE(application.screenChanged()) << row.name;
        row.happen();
        EXPECT_TRUE(application.screenChanged()) << row.name;
        std::vector<DisplayCall> calls;
        // Records every display call of one present, letting all succeed, so the test can look for
        // Lock and Update among them.
        probe.setCallCheck([&](DisplayCall call) {
            calls.push_back(call);
            return true;
        });
        // Reset before the present so that any painting by this present alone is counted.
        top->paints = 0;
        application.present();
        probe.setCallCheck({});
        const bool locked = std::find(calls.begin(), calls.end(), DisplayCall::Lock) != calls.end();
        EXPECT_EQ(locked, row.composed) << row.name;
        EXPECT_EQ(top->paints > 0, row.composed) << row.name;
        EXPECT_NE(std::find(calls.begin(), calls.end(), DisplayCall::Update), calls.end())
            << row.name << ": the screen is shown";
        EXPECT_FALSE(application.screenChanged()) << row.name;
    }

    // A show that fails is tried again with the next frame.
    application.deliver(ExposeEvent{ExposeKind::Repaint});
    // Only Update fails here: the screen stays marked changed until a present whose show succeeds.
    probe.setCallCheck([](DisplayCall call) { return call != DisplayCall::Update; });
    application.present();
    EXPECT_TRUE(application.screenChanged());
    probe.setCallCheck({});
    application.present();
    EXPECT_FALSE(application.screenChanged());
}

// The caret blinks in the control that shows it: shown for half a second, hidden for half a
// second, shown anew on focus, a key or text; a control without a caret never asks to wake.
TEST(CaretBlink, FlipsEveryHalfSecondAndShowsAnewOnFocusKeysAndText) {
    using namespace std::chrono_literals;
    // Records each caret phase it is given, true for shown, in order.
    class Field : public Control {
    public:
        std::vector<bool> phases;
        bool wantsCaret() const override { return true; }
        void setCaretPhase(bool shown) override { phases.push_back(shown); }
    };
    // A plain Control wants no caret, so it never asks to be woken.
    EXPECT_EQ(Control().nextCaretChange(), std::nullopt);
    Field field;
    const auto before = std::chrono::steady_clock::now();
    // Gaining focus shows the caret at once, the first true, and sets the next change half a
    // second later. That is checked against times taken just before and just after.
    field.dispatchFocusChange(true);
    ASSERT_TRUE(field.nextCaretChange());
    const auto next = *field.nextCaretChange();
    EXPECT_GE(next - before, 500ms);
    EXPECT_LE(next - std::chrono::steady_clock::now(), 500ms);
    // Exactly at the due time the caret hides, and 500 ms later it shows again; 1 ms early does
    // nothing.
    field.advanceCaret(next - 1ms);
    EXPECT_EQ(field.phases, (std::vector<bool>{true})) << "not yet";
    field.advanceCaret(next);
    field.advanceCaret(next + 500ms);
    EXPECT_EQ(field.phases, (std::vector<bool>{true, false, true}));
    // This adds the fourth phase, hidden, so the key press below has a hidden caret to show anew.
    field.advanceCaret(next + 1000ms);
    const auto beforeKey = std::chrono::steady_clock::now();
    field.dispatchKeyDown(KeyEvent{Key::Left, 0});
    const auto afterKey = *field.nextCaretChange();
    EXPECT_GE(afterKey - beforeKey, 500ms) << "the blink starts again from the key";
    field.advanceCaret(afterKey - 1ms);
    // Text input shows the caret again even though the key had just shown it, giving the sixth
    // phase, a second true in a row. advanceCaret 1 ms before the key's due time added nothing.
    field.dispatchTextInput(TextInputEvent{"a"});
    EXPECT_EQ(field.phases, (std::vector<bool>{true, false, true, false, true, true}));
}

// A cursor SDL cannot make is told as the other platform failures are, once.
TEST_F(Routing, ACursorThatCannotBeMadeIsReported) {
    // An 8 x 8 black picture; its width needs no row padding, as BlackBmp requires.
    const Image shape = Image::FromBmp(BlackBmp(8, 8));
    bool asked = false;
    probe.setCallCheck([&](DisplayCall call) {
        asked = asked || call == DisplayCall::CreateCursor;
        return call != DisplayCall::CreateCursor;
    });
    SetFailureReportTitle("Pelkar_Editor");
    testing::internal::CaptureStderr();
    // Two attempts with CreateCursor failing both times, yet the captured output must hold a
    // single line.
    application.display().setCursor(shape, {0, 0});
    application.display().setCursor(shape, {0, 0});
    EXPECT_TRUE(asked);
    // The line is the report title, the cursor failure's phrase and the detail, ending with a
    // newline.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Pelkar_Editor: The cursor cannot be set: Out of memory\n");
}

} // namespace

namespace {

TEST(FailureReport, EachKindIsWrittenOnceWithItsDetail) {
    SetFailureReportTitle("Pelkar_Editor");
    struct Row {
        PlatformFailure kind;
        const char* expected;
    };
    const Row rows[] = {
        {PlatformFailure::TextRendering, "Pelkar_Editor: Text cannot be drawn: out of memory\n"},
        {PlatformFailure::WindowIcon,
         "Pelkar_Editor: The window icon cannot be set: out of memory\n"},
    };
    // For each kind, the first report returns true and writes its line. The second, with the same
    // detail, returns false and writes nothing, so the captured text is exactly one line.
    for (const Row& row : rows) {
        testing::internal::CaptureStderr();
        EXPECT_TRUE(ReportFailure(row.kind, "out of memory"));
        EXPECT_FALSE(ReportFailure(row.kind, "out of memory"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), row.expected);
    }
}

} // namespace
