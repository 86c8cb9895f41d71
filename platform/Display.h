// The window the 800 x 600 picture is shown in, full screen or on the desktop. Switches to the
// chosen display mode, owns the SDL window, switches between full screen and the window, and
// presents composed pictures through the window's own framebuffer. When the window is larger than
// the picture, the picture is centred and scaled by the largest whole factor that fits, with black
// around it; pointer positions are mapped back into picture coordinates.
#pragma once

#include "platform/DisplayMode.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/Pixels.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

struct SDL_Surface;

namespace platform {

class DisplayCalls;

// How the picture is shown: over the whole screen, switching the display mode as the mode choice
// says, or in a resizable window on the desktop as it is.
enum class Presentation { FullScreen, Window };

class Display {
public:
    Display();
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // Opens the window as presentation() says: full screen, or a window of its own on the desktop.
    // Throws std::runtime_error with "Display mode cannot be changed (800x600 16bit)" when no
    // window can be had.
    void open(const std::string& title);
    void close();
    bool isOpen() const;

    void setIcon(const Image& icon);
    // The 32 x 32 arrow cursor: black and white pixels of `shape` are drawn, transparent ones not.
    // Made once there is a window; one that cannot be made is told through ReportFailure.
    void setCursor(const Image& shape, Point hotSpot);

    // Before open(), how the window opens; while it is open, switches to that presentation. Leaving
    // full screen gives the desktop its own mode back; the window gets the place it had last, or
    // OpeningWindowPlace the first time. The next frame is composed whole.
    void setPresentation(Presentation presentation);
    Presentation presentation() const { return m_presentation; }
    void togglePresentation() {
        setPresentation(m_presentation == Presentation::FullScreen ? Presentation::Window
                                                                   : Presentation::FullScreen);
    }

    PictureMapping mapping() const { return m_mapping; }
    // Frames per second of the display, kDefaultRefreshRate when it does not tell.
    int refreshRate() const { return m_refreshRate; }
    // The pointer's position over the picture while it is inside the window.
    std::optional<Point> pointerPosition() const;

    enum class SurfaceState { Unchanged, New, Recreated };
    // Whether the window's framebuffer is new (the first one) or was made anew since the last
    // present, when whatever it showed is gone. Asked before presenting. Throws
    // std::bad_alloc when what a new framebuffer needs cannot be had; the next call tries again.
    SurfaceState checkSurface();

    using Composer = std::function<void(const PixelTarget&, Rect)>;
    enum class PresentResult { Shown, NotShown };
    // Composes each of the `composed` areas of the picture with `compose` (given the target and
    // the area to draw; the areas must not overlap), then shows the `shown` areas, which cover
    // the composed ones; the rest of what they show is what the framebuffer held already.
    // NotShown when the framebuffer could not be written or shown: the caller keeps the areas
    // for the next frame.
    PresentResult present(const Composer& compose, std::span<const Rect> composed,
                          std::span<const Rect> shown);
    PresentResult present(const Composer& compose, Rect area) {
        const std::span<const Rect> areas(&area, 1);
        return present(compose, areas, areas);
    }

    // After a frame: the switch to full screen that open() left for after the first frame.
    void completeFullScreen();

private:
    friend class DisplayProbe; // tests and benchmarks read the framebuffer and fail its calls
    struct State;
    // The window's framebuffer as last presented into, or nullptr; and whether the picture is
    // composed straight into it.
    SDL_Surface* framebuffer() const;
    bool composesInPlace() const;
    void makeCursor();
    void composeDirect(const Composer& compose, std::span<const Rect> areas);
    void composeConverted(const Composer& compose, std::span<const Rect> areas);
    bool show(std::span<const Rect> areas);

    std::unique_ptr<State> m_state;
    void enterFullScreen();
    void enterWindow();

    DisplayCalls* m_calls;
    Presentation m_presentation = Presentation::FullScreen;
    PictureMapping m_mapping;
    int m_refreshRate = kDefaultRefreshRate;
};

} // namespace platform
