// The drawing surface: an 800 x 600 RGB565 back surface that all drawing goes to and that keeps
// its contents from frame to frame (it is the editor's canvas), shown full screen. Coordinates
// are screen pixels; in full screen the surface covers the screen from (0, 0).
#pragma once

#include "platform/Application.h"
#include "platform/Control.h"
#include "platform/Image.h"
#include "platform/Pixels.h"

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

    platform::Application& m_application;
    platform::Bitmap m_back{platform::kPictureSize.width, platform::kPictureSize.height}; // black
    bool m_drawnOn = false;                // since the back surface was last made black
    std::vector<RecentDraw> m_recentDraws; // the most recent first
    bool m_initialized = false;
    bool m_initializing = false;
};

} // namespace screen
