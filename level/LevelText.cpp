#include "level/LevelText.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace level {

namespace {

constexpr char kEmpty = '.';
constexpr char kOpen = '{';
constexpr char kClose = '}';

// A byte as the user sees it in a message.
std::string Describe(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7f)
        return std::string("'") + c + "'";
    constexpr char kHex[] = "0123456789abcdef";
    return std::string("byte 0x") + kHex[byte >> 4] + kHex[byte & 0xf];
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads the cells of one row; `line` is the line number for errors.
void ReadRow(std::string_view row, int line, int rowIndex, LevelGrid& grid) {
    int cells = 0;
    std::size_t at = 0;
    while (at < row.size()) {
        const int column = static_cast<int>(at) + 1;
        if (cells == kColumns)
            throw LevelTextError(line, column,
                                 "more than 24 cells in row " + std::to_string(rowIndex + 1));
        const char c = row[at];
        TileType value = 0;
        if (c == kEmpty) {
            ++at;
        } else if (c >= '1' && c <= '4') {
            value = c - '0';
            ++at;
        } else if (c == kOpen) {
            const std::size_t digits = at + 1 < row.size() && row[at + 1] == '-' ? at + 2 : at + 1;
            std::size_t end = digits;
            while (end < row.size() && IsDigit(row[end]))
                ++end;
            if (end >= row.size())
                throw LevelTextError(line, column, "'{' without '}'");
            if (row[end] != kClose || end == digits)
                throw LevelTextError(line, static_cast<int>(end) + 1,
                                     Describe(row[end]) +
                                         (end == digits ? " where a digit is expected"
                                                        : " where a digit or '}' is expected"));
            const char* first = row.data() + at + 1;
            const char* last = row.data() + end;
            const auto [stop, error] = std::from_chars(first, last, value);
            if (error != std::errc{} || stop != last)
                throw LevelTextError(line, column + 1,
                                     std::string(first, last) +
                                         " is outside -2147483648 to 2147483647");
            at = end + 1;
        } else {
            throw LevelTextError(line, column,
                                 Describe(c) + " is not a cell (. 1 2 3 4 or {number})");
        }
        grid.setCell(rowIndex * kColumns + cells, value);
        ++cells;
    }
    if (cells < kColumns)
        throw LevelTextError(line, static_cast<int>(row.size()) + 1,
                             "row " + std::to_string(rowIndex + 1) + " has " +
                                 std::to_string(cells) + " cells, not 24");
}

} // namespace

LevelTextError::LevelTextError(int line, int column, const std::string& reason)
    : std::runtime_error("line " + std::to_string(line) + ", column " + std::to_string(column) +
                         ": " + reason),
      m_line(line), m_column(column), m_reason(reason) {}

std::string LevelToText(const LevelGrid& grid) {
    std::string text(kLevelTextHeader);
    text += '\n';
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const TileType value = grid.cell(row * kColumns + column);
            if (value == 0)
                text += kEmpty;
            else if (IsTileType(value))
                text += static_cast<char>('0' + value);
            else
                text += kOpen + std::to_string(value) + kClose;
        }
        text += '\n';
    }
    return text;
}

LevelGrid LevelFromText(std::string_view text) {
    LevelGrid grid;
    int line = 0;
    int rows = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        ++line;
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view content = text.substr(start, end - start);
        start = end + 1;
        if (!content.empty() && content.back() == '\r')
            content.remove_suffix(1);
        if (!content.empty() && content.front() == '#')
            continue;
        if (rows == kRows)
            throw LevelTextError(line, 1, "more than 11 rows");
        ReadRow(content, line, rows, grid);
        ++rows;
    }
    if (rows < kRows)
        throw LevelTextError(line + 1, 1, std::to_string(rows) + " rows, not 11");
    return grid;
}

} // namespace level
