// The window the 800 x 600 picture is shown in, full screen or on the desktop. Chooses the display
// mode, owns the SDL window, switches between full screen and the window, and presents composed
// pictures through the window's own framebuffer. When the window is larger than the picture, the
// picture is centred and scaled by the largest whole factor that fits, with black around it;
// pointer positions are mapped back into picture coordinates.
#pragma once

#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/Pixels.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

inline constexpr Size kPictureSize{800, 600};
inline constexpr int kPictureBitsPerPixel = 16;

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int refreshRate = 0; // 0 when unknown

    friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

// Picks the mode to switch to from a display's mode list, in three passes over the modes in
// ascending order of width, height and depth: exactly 800 x 600; else the first at least
// 800 x 600 with the 4:3 ratio; else the first at least 800 x 600 of any ratio (for a mode
// that is not wider than tall, the tallest mode of that width). The depth plays no part.
std::optional<DisplayMode> ChooseDisplayMode(std::span<const DisplayMode> modes);

// Where the picture lands in a window: its top-left corner and whole-number scale.
struct PictureMapping {
    Point offset;
    int scale = 1;

    static PictureMapping ForWindow(Size window);
    // The picture position under a window position, or nothing when it is outside the picture.
    std::optional<Point> toPicture(Point windowPosition) const;
};

// Where the editor's window opens on a desktop whose usable area (desktop coordinates, without
// panels and docks) is `usable`: 800 x 600 times the largest whole factor that fits, at least 1,
// centred in that area.
Rect OpeningWindowPlace(Rect usable);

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
    Size windowSize() const { return m_windowSize; }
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
    PresentResult present(const Composer& compose, std::span<const Rect> areas) {
        return present(compose, areas, areas);
    }
    PresentResult present(const Composer& compose, Rect area) {
        return present(compose, std::span<const Rect>(&area, 1));
    }

    // The picture as the framebuffer holds it now, read back pixel by pixel into RGB565; empty
    // before the first present.
    Bitmap shownPicture() const;
    // Waits until the display server has copied all that was shown into the window; presents
    // through a framebuffer the server reads by itself return before that.
    void waitUntilShown();
    // "x11 shared memory, 800x600 SDL_PIXELFORMAT_RGB565, composed in place" and the like: the
    // driver, the framebuffer and the way a composed picture reaches it.
    std::string framebufferDescription() const;

    // After a frame: the switch to full screen that open() left for after the first frame.
    void completeFullScreen();

    // The framebuffer calls that can fail; tests make them fail through setCallCheck.
    enum class FramebufferCall { Lock, Update };
    // Asked before each such call; when it answers false the call counts as failed.
    void setCallCheck(std::function<bool(FramebufferCall)> check) {
        m_callCheck = std::move(check);
    }

private:
    struct State;
    // The steps of a present: compose into the framebuffer, or into the picture and then
    // scale or convert it there; show the areas.
    void composeDirect(const Composer& compose, std::span<const Rect> areas);
    void composeConverted(const Composer& compose, std::span<const Rect> areas);
    bool show(std::span<const Rect> areas);
    bool callAllowed(FramebufferCall call) const { return !m_callCheck || m_callCheck(call); }

    void enterFullScreen();
    void enterWindow();

    std::unique_ptr<State> m_state;
    std::function<bool(FramebufferCall)> m_callCheck;
    Presentation m_presentation = Presentation::FullScreen;
    PictureMapping m_mapping;
    Size m_windowSize;
    int m_refreshRate = 60;
};

} // namespace platform
