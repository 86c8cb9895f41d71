// A short piece of some input for a message about it: however long the input, the message stays
// one readable line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace level {

inline constexpr std::size_t kExcerptLength = 40;

// The text itself when it is at most kExcerptLength bytes; otherwise its first kExcerptLength
// bytes, cut before a UTF-8 sequence that does not fit whole, and "…".
inline std::string Excerpt(std::string_view text) {
    if (text.size() <= kExcerptLength)
        return std::string(text);
    std::size_t end = kExcerptLength;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80)
        --end;
    return std::string(text.substr(0, end)) + "\xe2\x80\xa6";
}

} // namespace level
