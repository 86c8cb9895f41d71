/*
 * Windows has no X server to wait for and no X errors to pass over.
 */
#include "platform/DisplayServerErrors.h"

namespace platform {

void PassOverSendsToDestroyedWindows() {}

void WaitForDisplayServer() {}

} // namespace platform
