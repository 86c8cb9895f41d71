// The browser has no display server whose errors could end the program.
#include "platform/DisplayServerErrors.h"

namespace platform {

void PassOverSendsToDestroyedWindows() {}

void WaitForDisplayServer() {}

} // namespace platform
