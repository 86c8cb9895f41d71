// The framebuffer over window sizes: black outside the picture, shown whole, then what changed.
#include "platform/Framebuffer.h"
#include "pixels/Pixels.h"
#include "platform/DisplayCalls.h"
#include "platform/Sdl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <vector>

using namespace platform;

namespace {

// The framebuffer part over window sizes, smaller than the picture included: a new framebuffer
// is black outside the picture and shown whole, the picture's pixels as composed, and of a
// framebuffer smaller than the picture the part that fits; later frames show only what changed.
class RecordedCalls : public DisplayCalls {
public:
    // Holds one entry per update call, with the rectangles that call passed.
    std::vector<std::vector<SDL_Rect>> updates;
    bool update(SDL_Window* window, std::span<const SDL_Rect> areas) override {
        updates.emplace_back(areas.begin(), areas.end());
        // Each call is recorded, then passed on to the base class so the window really updates.
        return DisplayCalls::update(window, areas);
    }
};

TEST(Framebuffer, BlackOutsideThePictureAtEverySizeShownWhole) {
    SdlSession sdl;
    const Pixel colour = Rgb565(200, 40, 90);
    // The composer paints every pixel of the area it is given in one colour.
    const auto fill = [colour](const PixelTarget& target, Rect area) {
        for (int y = area.y; y < area.bottom(); ++y)
            for (int x = area.x; x < area.right(); ++x)
                target.at(x, y) = colour;
    };
    // The sizes lie on both sides of 800 x 600 and of 1600 x 1200, where the scale should step
    // from 1 to 2. 1 x 1 and 400 x 300 are smaller than the picture.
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
        // A framebuffer's first check on a window reports New.
        ASSERT_EQ(framebuffer.check(window.get()), Framebuffer::State::New);
        const Rect screen{0, 0, kPictureSize.width, kPictureSize.height};
        const std::span<const Rect> whole(&screen, 1);
        EXPECT_EQ(framebuffer.present(window.get(), calls, fill, whole, whole),
                  Framebuffer::PresentResult::Shown);
        ASSERT_EQ(calls.updates.size(), 1u);
        ASSERT_EQ(calls.updates[0].size(), 1u);
        // The first present updates the whole window in a single rectangle, the black margin
        // included.
        EXPECT_EQ((Rect{calls.updates[0][0].x, calls.updates[0][0].y, calls.updates[0][0].w,
                        calls.updates[0][0].h}),
                  (Rect{0, 0, size.width, size.height}))
            << "a new framebuffer is shown whole, its margin included";

        // Example: 2000 x 1300 maps with scale 2 and offset (200, 50). The picture then covers
        // {200, 50, 1600, 1200} in window pixels.
        const PictureMapping mapping = PictureMapping::ForWindow(size);
        const Rect picture{mapping.offset.x, mapping.offset.y, kPictureSize.width * mapping.scale,
                           kPictureSize.height * mapping.scale};
        int wrong = 0;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                Uint32 value = 0;
                // Copying only BytesPerPixel bytes reads 2-, 3- and 4-byte formats without an
                // unaligned or over-long access.
                std::memcpy(&value,
                            static_cast<const unsigned char*>(surface->pixels) +
                                y * surface->pitch + x * surface->format->BytesPerPixel,
                            surface->format->BytesPerPixel);
                // The alpha bits are masked out so that they cannot affect the colour check.
                value &= ~surface->format->Amask;
                Uint8 red = 0;
                Uint8 green = 0;
                Uint8 blue = 0;
                SDL_GetRGB(value, surface->format, &red, &green, &blue);
                const bool inside = picture.contains({x, y});
                // Inside, the colour is compared after converting back to RGB565, since the
                // surface may hold more bits than the composed pixel. Outside, only pure black
                // counts, and the white fill beforehand proves the margin was painted.
                const bool right = inside ? Rgb565(red, green, blue) == colour
                                          : red == 0 && green == 0 && blue == 0;
                // Counting mismatches keeps a failure to one message rather than up to 2,600,000,
                // at 2000 x 1300.
                wrong += right ? 0 : 1;
            }
        EXPECT_EQ(wrong, 0);

        // The next frame shows only the changed area, as the picture maps it into the window.
        const Rect changed{100, 100, 10, 10};
        const std::span<const Rect> part(&changed, 1);
        // A second check on the same, unresized window reports Unchanged.
        ASSERT_EQ(framebuffer.check(window.get()), Framebuffer::State::Unchanged);
        EXPECT_EQ(framebuffer.present(window.get(), calls, fill, part, part),
                  Framebuffer::PresentResult::Shown);
        // Example: at 2000 x 1300, the area {100, 100, 10, 10} maps to {400, 250, 20, 20}. For
        // windows too small to reach it, the clipped area is empty.
        const Rect fitting =
            Rect{mapping.offset.x + 100 * mapping.scale, mapping.offset.y + 100 * mapping.scale,
                 10 * mapping.scale, 10 * mapping.scale}
                .intersected({0, 0, size.width, size.height});
        // The count is cumulative: one update from the first present, plus a second only when the
        // changed area shows in the window.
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

} // namespace
