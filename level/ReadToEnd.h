// The rest of an open file, read through the file-system seam in pieces, for both systems'
// ReadWholeFile.
#pragma once

#include "level/FileSystem.h"

#include <cstddef>
#include <vector>

namespace level {

// Reads until the end of the file; `expectedSize` only reserves room. `failed` is called when a
// read fails: it throws, or returns for the read to be tried again.
template <typename Failed>
std::vector<unsigned char> ReadToEnd(FileSystem& fileSystem, int descriptor,
                                     std::size_t expectedSize, const Failed& failed) {
    std::vector<unsigned char> bytes;
    bytes.reserve(expectedSize);
    unsigned char buffer[65536];
    for (;;) {
        const ssize_t got = fileSystem.read(descriptor, buffer, sizeof buffer);
        if (got > 0)
            bytes.insert(bytes.end(), buffer, buffer + got);
        else if (got == 0)
            return bytes;
        else
            failed();
    }
}

} // namespace level
