// Windows: the window's own SDL framebuffer (a DIB section that SDL copies into the window) is
// the only one.
#include "platform/SharedFramebuffer.h"

namespace platform {

std::unique_ptr<SharedFramebuffer> SharedFramebuffer::ForWindow(SDL_Window*) {
    return nullptr;
}

} // namespace platform
