// A short piece of some input for a message about it: however long the input, the message stays
// one readable line, and nothing it quotes reaches the terminal as a control code.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace level {

inline constexpr std::size_t kExcerptLength = 40;

// The length of the control character that starts at `at`: 1 for a C0 one or DEL, 2 for a C1
// one (its two UTF-8 bytes), 0 when none starts there.
inline std::size_t ControlCharacterLength(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7f)
        return 1;
    const bool c1 = byte == 0xc2 && at + 1 < text.size() &&
                    (static_cast<unsigned char>(text[at + 1]) & 0xe0) == 0x80;
    return c1 ? 2 : 0;
}

// The text with each control character written out: a line break as \n, a carriage return as
// \r, a tab as \t, any other (see ControlCharacterLength) as \xNN for each of its bytes.
// Everything else, backslashes and invalid UTF-8 included, stays as it is.
inline std::string Escaped(std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const std::size_t length = ControlCharacterLength(text, at);
        if (length == 0) {
            escaped += text[at];
        } else if (text[at] == '\n') {
            escaped += "\\n";
        } else if (text[at] == '\r') {
            escaped += "\\r";
        } else if (text[at] == '\t') {
            escaped += "\\t";
        } else {
            for (const char part : text.substr(at, length)) {
                const auto byte = static_cast<unsigned char>(part);
                escaped += {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0xf]};
            }
            at += length - 1;
        }
    }
    return escaped;
}

// The text itself when it is at most kExcerptLength bytes; otherwise its first kExcerptLength
// bytes, cut before a UTF-8 sequence that does not fit whole, and "…". Either way with its
// control characters escaped (see Escaped).
inline std::string Excerpt(std::string_view text) {
    if (text.size() <= kExcerptLength)
        return Escaped(text);
    std::size_t end = kExcerptLength;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80)
        --end;
    return Escaped(text.substr(0, end)) + "\xe2\x80\xa6";
}

// A message from a library with every part it quotes between `quote` characters cut to an
// excerpt, the rest escaped, and the whole at most a few excerpts long.
inline std::string ExcerptQuotes(std::string_view message, char quote = '\'') {
    std::string shortened;
    bool quoted = false;
    for (std::size_t start = 0; start <= message.size();) {
        const std::size_t end = std::min(message.find(quote, start), message.size());
        const std::string_view part = message.substr(start, end - start);
        shortened += quoted ? Excerpt(part) : Escaped(part);
        if (end < message.size())
            shortened += quote;
        quoted = !quoted;
        start = end + 1;
    }
    return shortened.size() > 4 * kExcerptLength
               ? Excerpt(std::string_view(shortened).substr(0, 4 * kExcerptLength + 1))
               : shortened;
}

} // namespace level
