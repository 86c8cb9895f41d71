// The framebuffer part of the display: the window's framebuffer the 800 x 600 picture is composed
// into and shown from. Checks whether the framebuffer is new, composes the picture straight into
// it or converts and scales it there, and shows the areas asked for. It alone knows whether the
// framebuffer is new; the window part (platform/Display.h) only tells it when a switch has made
// one. Knows nothing of how the window is made or placed.
#pragma once

#include "pixels/Geometry.h"
#include "pixels/Pixels.h"
#include "platform/DisplayMode.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

struct SDL_Surface;
struct SDL_Window;

namespace platform {

class DisplayCalls;

class Framebuffer {
public:
    using Composer = std::function<void(const PixelTarget&, Rect)>;
    enum class State { Unchanged, New, Recreated };
    enum class PresentResult { Shown, NotShown };

    // Whether the window's framebuffer is new (the first one) or was made anew since the last
    // check, when whatever it showed is gone. A new one is filled black whole, and the next
    // frame shows all of it, the margin around the picture included. Throws std::bad_alloc when
    // what a new framebuffer needs cannot be had; the next call tries again.
    State check(SDL_Window* window);
    // The window was switched: whatever the framebuffer holds, the next check makes it anew.
    void markSwitched() { m_switched = true; }
    // The window is gone: the next framebuffer is a first one.
    void forget();

    // Composes each of the `composed` areas of the picture with `compose` (the areas must not
    // overlap), then shows the `shown` areas, which cover the composed ones. Composes into what
    // the last check found. Of a framebuffer smaller than the picture, the part that fits.
    PresentResult present(SDL_Window* window, DisplayCalls& calls, const Composer& compose,
                          std::span<const Rect> composed, std::span<const Rect> shown);

    PictureMapping mapping() const { return m_mapping; }
    SDL_Surface* surface() const { return m_surface; }
    // Composed straight into the framebuffer: 16-bit RGB565 at scale 1, the whole picture inside.
    bool composesInPlace() const { return m_direct; }

private:
    void composeDirect(const Composer& compose, std::span<const Rect> areas);
    void composeConverted(const Composer& compose, std::span<const Rect> areas);

    SDL_Surface* m_surface = nullptr; // as last checked; owned by the window
    Size m_size;
    bool m_switched = false;
    bool m_showWhole = false; // the next frame shows the whole framebuffer
    bool m_direct = false;
    // Otherwise the picture is composed into `m_picture`, then converted through `m_colours`
    // (each RGB565 value as the framebuffer's pixel value) and scaled into the framebuffer.
    Bitmap m_picture;
    std::vector<std::uint32_t> m_colours;
    PictureMapping m_mapping;
};

} // namespace platform
