#include "platform/HangUp.h"

namespace platform {

// Windows has no hang-up signal: a closed console ends the program through SDL's quit event.
HangUpAsTerminate::HangUpAsTerminate() = default;
HangUpAsTerminate::~HangUpAsTerminate() = default;

} // namespace platform
