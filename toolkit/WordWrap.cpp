/*
 * WrapText splits the text at each '\n', dropping a '\r' just before it, and hands each paragraph
 * to WrapParagraph. WrapParagraph fills lines word by word, measuring the joined text with the
 * font. The limited form wraps everything, keeps the first lines, then trims the last kept line by
 * whole code points until an ellipsis fits.
 */
#include "toolkit/WordWrap.h"

#include "platform/Utf8.h"

#include <algorithm>

namespace platform {

namespace {

// Appends the lines of one paragraph (text without line breaks) to `lines`.
void WrapParagraph(const Font& font, std::string_view paragraph, int width,
                   std::vector<std::string>& lines) {
    std::string line;
    std::size_t position = 0;
    while (position < paragraph.size()) {
        // Spaces are skipped and words are joined with a single space, so runs of spaces collapse
        // to one.
        if (paragraph[position] == ' ') {
            ++position;
            continue;
        }
        const std::size_t wordEnd = std::min(paragraph.find(' ', position), paragraph.size());
        std::string_view word = paragraph.substr(position, wordEnd - position);
        position = wordEnd;

        const std::string joined =
            line.empty() ? std::string(word) : line + " " + std::string(word);
        if (font.textWidth(joined) <= width) {
            line = joined;
            continue;
        }
        if (!line.empty())
            lines.push_back(std::move(line));
        line.clear();
        // A word too wide for a line of its own is cut where it stops fitting, keeping at
        // least one character on every line.
        while (font.textWidth(word) > width) {
            // The cut starts after the first code point, so every piece keeps at least one
            // character even if that character alone is wider than the width.
            std::size_t cut = NextCodePoint(word, 0);
            for (std::size_t next = NextCodePoint(word, cut);
                 next < word.size() && font.textWidth(word.substr(0, next)) <= width;
                 next = NextCodePoint(word, next))
                cut = next;
            // A word of one character wider than the width stays whole and starts the next line.
            if (cut >= word.size())
                break;
            lines.emplace_back(word.substr(0, cut));
            word.remove_prefix(cut);
        }
        line = std::string(word);
    }
    // Each paragraph adds at least one line, so a blank line gives an empty line. For example,
    // "a\n\nb" gives three lines.
    lines.push_back(std::move(line));
}

} // namespace

std::vector<std::string> WrapText(const Font& font, std::string_view utf8, int width) {
    std::vector<std::string> lines;
    if (utf8.empty())
        return lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t lineBreak = utf8.find('\n', start);
        // On the last paragraph lineBreak is npos, and substr then takes the rest of the text.
        std::string_view paragraph = utf8.substr(start, lineBreak - start);
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.remove_suffix(1);
        WrapParagraph(font, paragraph, width, lines);
        if (lineBreak == std::string_view::npos)
            break;
        start = lineBreak + 1;
    }
    return lines;
}

std::vector<std::string> WrapText(const Font& font, std::string_view utf8, int width,
                                  std::size_t maximumLines) {
    static constexpr std::string_view kEllipsis = "\u2026";
    std::vector<std::string> lines = WrapText(font, utf8, width);
    if (lines.size() <= maximumLines)
        return lines;
    lines.resize(maximumLines);
    // With no lines wanted there is no line left to carry the ellipsis.
    if (maximumLines == 0)
        return lines;
    std::string& last = lines.back();
    // Whole characters come off the end until the ellipsis fits after them.
    while (!last.empty() && font.textWidth(last + std::string(kEllipsis)) > width) {
        std::size_t cut = 0;
        // The cut ends at the start of the last code point, so each pass removes one whole
        // character without splitting a UTF-8 sequence.
        for (std::size_t next = NextCodePoint(last, 0); next < last.size();
             next = NextCodePoint(last, next))
            cut = next;
        last.resize(cut);
    }
    // When even the ellipsis alone is too wide, the loop empties the line and the line is just the
    // ellipsis.
    last += kEllipsis;
    return lines;
}

} // namespace platform
