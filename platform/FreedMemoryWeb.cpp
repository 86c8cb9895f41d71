// In the browser the program's memory is one WebAssembly memory that only grows: nothing freed
// can be handed back to the system, so there is nothing to do.
#include "platform/FreedMemory.h"

namespace platform {

void ReturnFreedMemory() {}

} // namespace platform
