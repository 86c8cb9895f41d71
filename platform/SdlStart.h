// The start of SDL for the program: its video and font subsystems, once the room a start needs
// has been found.
#pragma once

#include "platform/Sdl.h"

#include <memory>

namespace platform {

// Not every library under SDL survives running out of memory while it starts (Xlib crashes
// building its locale database), so the room a start needs beyond the loaded libraries is asked
// for first: without it this throws std::bad_alloc, as any other allocation failure does.
std::unique_ptr<SdlSession> StartSdl();

} // namespace platform
