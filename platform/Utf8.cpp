/*
 * Steps through the text by its bytes alone: any byte that is not a continuation byte starts a
 * code point, and no sequence is decoded or checked.
 */
#include "platform/Utf8.h"

#include <algorithm>

namespace platform {

std::size_t NextCodePoint(std::string_view utf8, std::size_t offset) {
    if (offset >= utf8.size())
        return utf8.size();
    // The byte at `offset` is skipped first, because it starts a code point or is stray. For
    // example, in "é!" (two bytes, then one) from 0 this gives 2.
    ++offset;
    while (offset < utf8.size() && IsContinuationByte(utf8[offset]))
        ++offset;
    return offset;
}

std::size_t PreviousCodePoint(std::string_view utf8, std::size_t offset) {
    offset = std::min(offset, utf8.size());
    if (offset == 0)
        return 0;
    --offset;
    while (offset > 0 && IsContinuationByte(utf8[offset]))
        --offset;
    return offset;
}

std::string_view FittingStart(std::string_view utf8, std::size_t room) {
    if (utf8.size() <= room)
        return utf8;
    std::size_t cut = room;
    // At most three steps back, since a sequence is at most four bytes. A cut inside a three-byte
    // sequence at the start gives an empty start.
    for (int step = 0; step < 3 && cut > 0 && IsContinuationByte(utf8[cut]); ++step)
        --cut;
    return utf8.substr(0, cut);
}

} // namespace platform
