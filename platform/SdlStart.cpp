#include "platform/SdlStart.h"

#include "platform/DisplayServerErrors.h"

#include <new>

namespace platform {

namespace {

constexpr std::size_t kStartRoom = 8 * 1024 * 1024;

} // namespace

std::unique_ptr<SdlSession> StartSdl() {
    // Kept where the compiler cannot see that the block goes unused.
    static void* volatile s_room = nullptr;
    s_room = ::operator new(kStartRoom);
    ::operator delete(s_room);
    s_room = nullptr;
    PassOverSendsToDestroyedWindows();
    WaitForDisplayServer();
    return std::make_unique<SdlSession>();
}

} // namespace platform
