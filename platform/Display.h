// The window part of the display: the window the 800 x 600 picture is shown in, full screen or on
// the desktop. Switches to the chosen display mode (the rule is ChooseFullScreen in
// platform/DisplayMode.h), owns the SDL window, places it and switches between full screen and
// the window. The picture reaches the window through its framebuffer (platform/Framebuffer.h):
// centred and scaled by the largest whole factor that fits, black around it; pointer positions
// are mapped back into picture coordinates.
//
// What the display supports:
//  [x] Exclusive full screen in 800 x 600 or the mode ChooseDisplayMode picks; a desktop already
//      in that mode shows the first frame at once and becomes full screen after it.
//  [x] Full screen over the desktop as it is when no mode can be switched to.
//  [x] A resizable window on the desktop, opening at the largest whole factor whose frame fits
//      the usable area; F11 and Alt+Enter switch, giving the window back its place, size and
//      maximised state, and a desktop its own mode.
//  [x] A framebuffer of any size, smaller than the picture included (the part that fits).
//  [x] Black outside the picture in every frame after a new framebuffer, a resize or a switch.
//  [x] Any framebuffer pixel format SDL gives (composed in place when it is RGB565 at scale 1).
//  [x] The arrow cursor from a picture; the window icon.
// What it does not:
//  [ ] More than one display: the window opens and goes full screen on the first, or on the
//      one it is on.
//  [ ] Scales other than whole factors, or a picture size other than 800 x 600.
//  [ ] High-density displays: sizes are the window system's pixels.
//  [ ] SDL's renderer or the GPU: the picture goes through the window's framebuffer only.
#pragma once

#include "pixels/Geometry.h"
#include "pixels/Image.h"
#include "pixels/Pixels.h"
#include "platform/DisplayMode.h"
#include "platform/Framebuffer.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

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

    // Where the picture lands in the window as it is now (its framebuffer follows at the next
    // frame).
    PictureMapping mapping() const;
    // Frames per second of the display, kDefaultRefreshRate when it does not tell.
    int refreshRate() const { return m_refreshRate; }
    // The pointer's position over the picture while it is inside the window.
    std::optional<Point> pointerPosition() const;

    using SurfaceState = Framebuffer::State;
    // Whether the window's framebuffer is new (the first one) or was made anew since the last
    // check, when whatever it showed is gone (platform/Framebuffer.h). Asked once a frame, before
    // presenting. Throws std::bad_alloc when what a new framebuffer needs cannot be had; the
    // next call tries again.
    SurfaceState checkSurface();

    using Composer = Framebuffer::Composer;
    using PresentResult = Framebuffer::PresentResult;
    // Composes each of the `composed` areas of the picture with `compose` (given the target and
    // the area to draw; the areas must not overlap), then shows the `shown` areas, which cover
    // the composed ones; the rest of what they show is what the framebuffer held already, as
    // the last checkSurface() found it. NotShown when the framebuffer could not be written or
    // shown: the caller keeps the areas for the next frame.
    PresentResult present(const Composer& compose, std::span<const Rect> composed,
                          std::span<const Rect> shown);
    PresentResult present(const Composer& compose, Rect area) {
        const std::span<const Rect> areas(&area, 1);
        return present(compose, areas, areas);
    }

    // After a frame: the switch to full screen that open() left for after the first frame, and
    // the window's size and place once the window manager has told its frame.
    void afterFrame();

private:
    friend class DisplayProbe; // tests and benchmarks read the framebuffer and fail its calls
    struct State;
    // The SDL window, null while closed (each system's display file keeps it in its State).
    SDL_Window* window() const;
    void enterFullScreen();
    void enterWindow();

    std::unique_ptr<State> m_state;
    Framebuffer m_framebuffer;
    DisplayCalls* m_calls;
    Presentation m_presentation = Presentation::FullScreen;
    int m_refreshRate = kDefaultRefreshRate;
};

} // namespace platform
