// Giving memory the program has freed back to the system, where the allocator would keep it.
#pragma once

namespace platform {

void ReturnFreedMemory();

} // namespace platform
