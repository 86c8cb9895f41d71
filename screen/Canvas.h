// The canvas: an 800 x 600 RGB565 back surface that all drawing goes to and that keeps its
// contents from frame to frame, shown full screen. Coordinates are screen pixels; in full screen
// the surface covers the screen from (0, 0). Every drawing invalidates only the pixels it changed
// (toolkit/Redraw.h).
#pragma once

#include "application/Application.h"
#include "pixels/Image.h"
#include "pixels/Pixels.h"
#include "toolkit/Control.h"

#include <functional>

namespace screen {

class Canvas : public platform::Control {
public:
    explicit Canvas(platform::Application& application);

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
    // Draws a picture onto the back surface. A picture whose pixels are all there already (the
    // overlay drawn again every frame) changes and invalidates nothing.
    void draw(const platform::Image& picture, platform::Point at);
    // Shows the back surface, with the controls laid over it; does nothing unless canDraw().
    void present();

    std::function<void()> onInitialize;

protected:
    void paint(const platform::PixelTarget& target, platform::Point origin,
               platform::Rect clip) const override;

private:
    platform::Application& m_application;
    platform::Bitmap m_back{platform::kPictureSize.width, platform::kPictureSize.height}; // black
    bool m_drawnOn = false; // since the back surface was last made black
    bool m_initialized = false;
    bool m_initializing = false;
};

} // namespace screen
