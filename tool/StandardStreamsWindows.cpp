// The C runtime on Windows opens the standard streams in text mode, which would turn "\n" into
// "\r\n" in a PNG picture written to a pipe and end a level read from a pipe at a byte 26.
#include "tool/StandardStreams.h"

#include <cstdio>
#include <fcntl.h>
#include <initializer_list>
#include <io.h>

// _setmode fails only on a stream that is not open; reading or writing it then reports the
// failure where it matters, as on POSIX.
void UseBinaryStandardStreams() {
    for (std::FILE* stream : {stdin, stdout, stderr})
        ::_setmode(::_fileno(stream), _O_BINARY);
}
