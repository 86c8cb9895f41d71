// Windows: the window's own SDL framebuffer (a DIB section that SDL copies into the window) is
// the only one.
#include "platform/SharedFramebuffer.h"

namespace platform {

void SharedFramebuffer::ConnectingDelete::operator()(Connecting*) const {}

SharedFramebuffer::PendingConnection SharedFramebuffer::StartConnecting() {
    return nullptr;
}

std::unique_ptr<SharedFramebuffer> SharedFramebuffer::ForWindow(SDL_Window*, PendingConnection) {
    return nullptr;
}

} // namespace platform
