// What tests and benchmarks ask of a display beyond what the program asks: the picture its
// framebuffer holds, what kind of framebuffer it is, and its SDL calls made to fail. Part of the
// test-support library pelkar_platform_testing, which the program never links; while a probe
// makes calls fail, the display makes them through the probe.
#pragma once

#include "pixels/Pixels.h"
#include "platform/Display.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

// The calls of platform/DisplayCalls.h.
enum class DisplayCall { Lock, Update, CreateCursor };

class DisplayProbe {
public:
    explicit DisplayProbe(Display& display);
    ~DisplayProbe(); // the display makes SDL's own calls again
    DisplayProbe(const DisplayProbe&) = delete;
    DisplayProbe& operator=(const DisplayProbe&) = delete;

    // The picture as the framebuffer holds it now, read back pixel by pixel into RGB565; empty
    // before the first present.
    Bitmap shownPicture() const;
    // "x11, 800x600 SDL_PIXELFORMAT_RGB565, composed in place" and the like: the driver, the
    // framebuffer and the way a composed picture reaches it.
    std::string framebufferDescription() const;

    // Asked before each call the display makes through its seam; when it answers false the
    // call fails as SDL's would ("Out of memory"). An empty check lets every call through.
    void setCallCheck(std::function<bool(DisplayCall)> check);

private:
    class CheckedCalls;
    Display& m_display;
    std::unique_ptr<CheckedCalls> m_calls;
};

} // namespace platform
