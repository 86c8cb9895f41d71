#include "level/LevelText.h"

#include "level/TextExcerpt.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <vector>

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

// Reads the cell that starts at `at` in `row` and moves `at` past it; `line` is the line number
// for errors.
TileType ReadCell(std::string_view row, std::size_t& at, int line) {
    const int column = static_cast<int>(at) + 1;
    const char c = row[at];
    if (c == kEmpty) {
        ++at;
        return 0;
    }
    if (c >= '1' && c <= '4') {
        ++at;
        return c - '0';
    }
    if (c != kOpen)
        throw LevelTextError(line, column, Describe(c) + " is not a cell (. 1 2 3 4 or {number})");
    const std::size_t digits = at + 1 < row.size() && row[at + 1] == '-' ? at + 2 : at + 1;
    std::size_t end = digits;
    while (end < row.size() && IsDigit(row[end]))
        ++end;
    if (end >= row.size())
        throw LevelTextError(line, column, "'{' without '}'");
    if (row[end] != kClose || end == digits)
        throw LevelTextError(line, static_cast<int>(end) + 1,
                             Describe(row[end]) + (end == digits
                                                       ? " where a digit is expected"
                                                       : " where a digit or '}' is expected"));
    const char* first = row.data() + at + 1;
    const char* last = row.data() + end;
    TileType value = 0;
    const auto [stop, error] = std::from_chars(first, last, value);
    if (error != std::errc{} || stop != last)
        throw LevelTextError(
            line, column + 1,
            Excerpt(std::string_view(first, static_cast<std::size_t>(last - first))) +
                " is outside -2147483648 to 2147483647");
    at = end + 1;
    return value;
}

void WriteCell(std::string& text, TileType value) {
    if (value == 0)
        text += kEmpty;
    else if (IsTileType(value))
        text += static_cast<char>('0' + value);
    else
        text += kOpen + std::to_string(value) + kClose;
}

// The one writer of rows: `height` lines of `width` cells, each ending in '\n'.
template <typename CellValue>
void WriteRows(std::string& text, int width, int height, const CellValue& value) {
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column)
            WriteCell(text, value(column, row));
        text += '\n';
    }
}

// The cells of one line of text, at most a level's width.
struct RowOfCells {
    std::array<TileType, kColumns> values{};
    int count = 0;
};

// The one reader of rows: the cells of the line `content`; `line` is the line number for errors,
// and a cell beyond the 24th is refused with the reason `tooMany()` gives.
template <typename Reason>
RowOfCells ReadRow(std::string_view content, int line, const Reason& tooMany) {
    RowOfCells row;
    std::size_t at = 0;
    while (at < content.size()) {
        if (row.count == kColumns)
            throw LevelTextError(line, static_cast<int>(at) + 1, tooMany());
        row.values[static_cast<std::size_t>(row.count++)] = ReadCell(content, at, line);
    }
    return row;
}

// Calls `row` with each line of the text that is not a comment, its line number and its content
// without the line end. Returns the number of lines.
template <typename RowReader> int ForEachRow(std::string_view text, const RowReader& row) {
    int line = 0;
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
        row(line, content);
    }
    return line;
}

} // namespace

LevelTextError::LevelTextError(int line, int column, const std::string& reason)
    : std::runtime_error("line " + std::to_string(line) + ", column " + std::to_string(column) +
                         ": " + reason),
      m_line(line), m_column(column), m_reason(reason) {}

std::string LevelToText(const LevelGrid& grid) {
    std::string text(kLevelTextHeader);
    text += '\n';
    WriteRows(text, kColumns, kRows,
              [&](int column, int row) { return grid.cell(CellIndexOf(column, row)); });
    return text;
}

LevelGrid LevelFromText(std::string_view text) {
    LevelGrid grid;
    int rows = 0;
    const int lines = ForEachRow(text, [&](int line, std::string_view content) {
        if (rows == kRows)
            throw LevelTextError(line, 1, "more than 11 rows");
        const RowOfCells cells = ReadRow(
            content, line, [&] { return "more than 24 cells in row " + std::to_string(rows + 1); });
        if (cells.count < kColumns)
            throw LevelTextError(line, static_cast<int>(content.size()) + 1,
                                 "row " + std::to_string(rows + 1) + " has " +
                                     std::to_string(cells.count) + " cells, not 24");
        for (int column = 0; column < kColumns; ++column)
            grid.setCell(CellIndexOf(column, rows), cells.values[static_cast<std::size_t>(column)]);
        ++rows;
    });
    if (rows < kRows)
        throw LevelTextError(lines + 1, 1, std::to_string(rows) + " rows, not 11");
    return grid;
}

std::string BlockToText(const CellBlock& block) {
    std::string text;
    WriteRows(text, block.width(), block.height(),
              [&](int column, int row) { return block.value(column, row); });
    return text;
}

CellBlock BlockFromText(std::string_view text) {
    if (text.size() >= kBlockTextLimit)
        throw LevelTextError(1, 1, "text of 1 MB or more is not read");
    // No text holds a NUL, comments included: text with one is some program's data, not cells.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        const std::size_t lineStart = text.rfind('\n', nul) + 1; // 0 on the first line
        const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(nul), '\n');
        throw LevelTextError(static_cast<int>(line), static_cast<int>(nul - lineStart) + 1,
                             "byte 0x00 is not text");
    }
    std::vector<RowOfCells> rows;
    const int lines = ForEachRow(text, [&](int line, std::string_view content) {
        if (content.empty())
            return; // blank lines hold no row
        if (static_cast<int>(rows.size()) == kRows)
            throw LevelTextError(line, 1, "more than 11 rows");
        const RowOfCells& cells = rows.emplace_back(
            ReadRow(content, line, [] { return std::string("more than 24 cells in a row"); }));
        if (cells.count != rows.front().count)
            throw LevelTextError(line, static_cast<int>(content.size()) + 1,
                                 "row " + std::to_string(rows.size()) + " has " +
                                     std::to_string(cells.count) + " cells, the first row " +
                                     std::to_string(rows.front().count));
    });
    if (rows.empty())
        throw LevelTextError(lines + 1, 1, "no rows of cells");
    CellBlock block(rows.front().count, static_cast<int>(rows.size()));
    for (int row = 0; row < block.height(); ++row)
        for (int column = 0; column < block.width(); ++column)
            block.setValue(
                column, row,
                rows[static_cast<std::size_t>(row)].values[static_cast<std::size_t>(column)]);
    return block;
}

} // namespace level
