// A long list arrives built from buffers freed just before it (the folder read, its sort, the
// list it replaces). glibc's allocator keeps freed memory resident for later use: a folder of
// 100,000 levels opened a few times left the program 12 MB larger for as long as it ran, six
// times what the list holds. What is free goes back to the system at once.
#include "platform/FreedMemory.h"

#include <malloc.h>

namespace platform {

void ReturnFreedMemory() {
    ::malloc_trim(0);
}

} // namespace platform
