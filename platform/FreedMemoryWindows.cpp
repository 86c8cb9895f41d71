// The Windows heap has no call to give freed memory back at once; it decommits free pages of its
// own accord.
#include "platform/FreedMemory.h"

namespace platform {

void ReturnFreedMemory() {}

} // namespace platform
