// Steps through UTF-8 text by code points. Offsets are byte offsets into the text; text that is
// no valid UTF-8 is stepped through all the same, a stray continuation byte with the letter
// before it.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// Whether `byte` continues a code point rather than starting one.
constexpr bool IsContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xc0) == 0x80;
}

// Byte offsets of the code point boundaries next to `offset`: the start of the following code
// point (or the end), and the start of the one before (or 0).
std::size_t NextCodePoint(std::string_view utf8, std::size_t offset);
std::size_t PreviousCodePoint(std::string_view utf8, std::size_t offset);

// The longest start of `utf8` of at most `room` bytes that does not end inside a code point (a
// UTF-8 sequence is at most 4 bytes long).
std::string_view FittingStart(std::string_view utf8, std::size_t room);

} // namespace platform
