// A framebuffer for the window in memory the display server reads by itself (X11's MIT-SHM), in
// the window's own coordinates. Showing an area only asks the server to copy it and returns: the
// program goes on while the server copies, and waits only before it writes into the memory again
// or when the server has two frames still to copy. Where there is no such server (another video
// driver, a remote display, another pixel format than 16-bit RGB565) there is none, and the
// window's own SDL framebuffer is used.
#pragma once

#include "platform/Geometry.h"
#include "platform/Sdl.h"

#include <memory>
#include <span>

namespace platform {

class SharedFramebuffer {
public:
    // Nothing when the window's server offers no shared framebuffer of RGB565 pixels.
    static std::unique_ptr<SharedFramebuffer> ForWindow(SDL_Window* window);
    virtual ~SharedFramebuffer() = default;

    // The framebuffer for a window of `size`, made anew when the size changed (what the last one
    // held is then gone); nullptr when one of that size cannot be had. An RGB565 surface over
    // the shared memory, owned by this object.
    virtual SDL_Surface* surface(Size size) = 0;
    // Waits until the server has copied everything shown so far, so that the memory can be
    // written. False when the server could not be waited for.
    virtual bool waitUntilCopied() = 0;
    // Asks the server to copy the areas (window coordinates, inside the surface) into the
    // window, after at most one frame still waiting to be copied. False when the request could
    // not be sent.
    virtual bool show(std::span<const SDL_Rect> areas) = 0;
};

} // namespace platform
