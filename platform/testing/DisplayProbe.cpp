/*
 * Gives tests a way into a Display. setCallCheck swaps the display's call seam for calls that ask
 * a test's check before each SDL call; the destructor puts SDL's own calls back, so the display is
 * not left pointing at calls that are gone. shownPicture reads one framebuffer pixel per picture
 * pixel through the framebuffer's mapping and decodes it with the surface's own format.
 * framebufferDescription names the driver, the size, the format and the way pictures reach the
 * framebuffer.
 */
#include "platform/testing/DisplayProbe.h"

#include "platform/DisplayCalls.h"

#include <cstring>

namespace platform {

// Each override passes its call on to SDL's own calls only when the check allows it. Otherwise it
// fails the way those calls report failure: false, or a null cursor.
class DisplayProbe::CheckedCalls : public DisplayCalls {
public:
    std::function<bool(DisplayCall)> check;

    bool lock(SDL_Surface* surface) override {
        return allowed(DisplayCall::Lock) && DisplayCalls::lock(surface);
    }
    bool update(SDL_Window* window, std::span<const SDL_Rect> areas) override {
        return allowed(DisplayCall::Update) && DisplayCalls::update(window, areas);
    }
    SDL_Cursor* createCursor(const CursorBitmap& cursor, Point hotSpot) override {
        return allowed(DisplayCall::CreateCursor) ? DisplayCalls::createCursor(cursor, hotSpot)
                                                  : nullptr;
    }

private:
    bool allowed(DisplayCall call) const {
        // With no check set, every call goes through, so the probe stays installed but has no
        // effect.
        if (!check || check(call))
            return true;
        // Callers that report SDL_GetError() then see a message, as they would for a real
        // allocation failure.
        SDL_SetError("Out of memory");
        return false;
    }
};

DisplayProbe::DisplayProbe(Display& display) : m_display(display) {}

DisplayProbe::~DisplayProbe() {
    // Only a probe that installed its calls puts SDL's back; otherwise the display's calls are
    // left alone.
    if (m_calls)
        m_display.m_calls = &DisplayCalls::Sdl();
}

void DisplayProbe::setCallCheck(std::function<bool(DisplayCall)> check) {
    if (!m_calls) {
        // The checked calls are installed only the first time; later calls replace only the check.
        m_calls = std::make_unique<CheckedCalls>();
        m_display.m_calls = m_calls.get();
    }
    m_calls->check = std::move(check);
}

Bitmap DisplayProbe::shownPicture() const {
    SDL_Surface* surface = m_display.isOpen() ? m_display.m_framebuffer.surface() : nullptr;
    if (!surface)
        return {};
    const PictureMapping mapping = m_display.m_framebuffer.mapping();
    Bitmap picture(kPictureSize.width, kPictureSize.height);
    const PixelTarget target = picture.target();
    const int bytesPerPixel = surface->format->BytesPerPixel;
    for (int y = 0; y < kPictureSize.height; ++y)
        for (int x = 0; x < kPictureSize.width; ++x) {
            // The top-left surface pixel of each scaled block stands for the picture pixel. For
            // example, with scale 2 and offset (0, 0), picture pixel (3, 1) is read at surface
            // pixel (6, 2).
            const unsigned char* at = static_cast<const unsigned char*>(surface->pixels) +
                                      (mapping.offset.y + y * mapping.scale) * surface->pitch +
                                      (mapping.offset.x + x * mapping.scale) * bytesPerPixel;
            Uint32 value = 0;
            std::memcpy(&value, at, static_cast<std::size_t>(bytesPerPixel)); // little-endian
            Uint8 red = 0;
            Uint8 green = 0;
            Uint8 blue = 0;
            // Decoding through the surface's own format lets any framebuffer format read back into
            // RGB565.
            SDL_GetRGB(value, surface->format, &red, &green, &blue);
            target.at(x, y) = Rgb565(red, green, blue);
        }
    return picture;
}

std::string DisplayProbe::framebufferDescription() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string text = driver ? driver : "no driver";
    const SDL_Surface* surface = m_display.isOpen() ? m_display.m_framebuffer.surface() : nullptr;
    if (!surface)
        return text + ", no framebuffer";
    // The last part tells whether composing writes straight into the framebuffer or goes through a
    // conversion.
    return text + ", " + std::to_string(surface->w) + "x" + std::to_string(surface->h) + " " +
           SDL_GetPixelFormatName(surface->format->format) +
           (m_display.m_framebuffer.composesInPlace() ? ", composed in place"
                                                      : ", composed then converted");
}

} // namespace platform
