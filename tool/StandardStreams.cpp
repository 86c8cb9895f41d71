#include "tool/StandardStreams.h"

// POSIX streams never translate bytes.
void UseBinaryStandardStreams() {}
