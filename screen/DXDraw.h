// The drawing surface: an 800 x 600 RGB565 back surface that all drawing goes to and that keeps
// its contents from frame to frame (it is the editor's canvas), shown full screen. Coordinates
// are screen pixels; in full screen the surface covers the screen from (0, 0). Composed into a
// target that keeps its pixels (the framebuffer), it copies only what is not already there:
// what changed since, and what other controls or a message box covered.
#pragma once

#include "platform/Application.h"
#include "platform/Control.h"
#include "platform/Image.h"
#include "platform/Pixels.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace screen {

class DXDraw : public platform::Control {
public:
    explicit DXDraw(platform::Application& application);

    // Brings the surface up once: the display switches to full screen, the back surface starts
    // black, then onInitialize runs. Throws when the display cannot be switched.
    void initialize();
    // Leaves full screen; the desktop gets its own display mode back.
    void finalize();
    bool isInitialized() const { return m_initialized; }
    bool canDraw() const;

    const platform::Bitmap& backSurface() const { return m_back; }
    void fill(platform::Pixel colour);
    void fill(platform::Pixel colour, platform::Rect area);
    // Draws a picture onto the back surface. A picture drawn again where it was drawn last
    // (the overlay, every frame) is drawn only over what changed beneath it since.
    void draw(const platform::Image& picture, platform::Point at);
    // Shows the back surface, with the controls laid over it; does nothing unless canDraw().
    void present();

    std::function<void()> onInitialize;

protected:
    void paint(const platform::PixelTarget& target, platform::Point origin,
               platform::Rect clip) const override;

private:
    // A picture as it was last drawn at a place, and the part of its area that other drawing
    // has changed since.
    struct RecentDraw {
        std::uint64_t picture = 0;
        platform::Point at;
        platform::Rect area;
        platform::Rect changedSince;
    };
    static constexpr std::size_t RecentDrawCount = 4;

    // The blocks of the back surface, in its own coordinates, that a target keeping its pixels
    // may not hold as they are now. A block is stale when any of its pixels may differ.
    class StaleBlocks {
    public:
        static constexpr int Side = 8;
        static constexpr int Columns = (platform::kPictureSize.width + Side - 1) / Side;
        static constexpr int Rows = (platform::kPictureSize.height + Side - 1) / Side;

        void markAll() { m_stale.fill(1); }
        // Every block that `area` touches.
        void mark(platform::Rect area);
        // Calls `copy` with the part of `area` in each run of stale blocks on a row of blocks;
        // blocks wholly inside `area` are then no longer stale.
        template <typename Copy> void take(platform::Rect area, const Copy& copy);

    private:
        std::array<std::uint8_t, Columns * Rows> m_stale{};
    };
    // Which kept target the back surface was last composed into, where, and in which
    // composition.
    struct KeptComposition {
        std::uint64_t target = 0;
        std::uint64_t composition = 0;
        platform::Point origin;
    };
    // Marks what the rest of the tree paints in `clip` (target coordinates) before and after
    // this surface: everything but this surface and its parents, and a message box.
    void markCoveredByOthers(platform::Point origin, platform::Rect clip) const;

    platform::Application& m_application;
    platform::Bitmap m_back{platform::kPictureSize.width, platform::kPictureSize.height}; // black
    bool m_drawnOn = false;                // since the back surface was last made black
    std::vector<RecentDraw> m_recentDraws; // the most recent first
    bool m_initialized = false;
    bool m_initializing = false;
    mutable KeptComposition m_kept;
    mutable StaleBlocks m_stale;
};

} // namespace screen
