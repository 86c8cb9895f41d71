#include "platform/DisplayServerErrors.h"

namespace platform {

void PassOverSendsToDestroyedWindows() {}

} // namespace platform
