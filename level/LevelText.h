// The level as text a person can read, type and diff: 11 lines of 24 cells, one line per row from
// the top, cells left to right. A cell is one character for the five tile types ('.' for 0, '1'
// to '4'), and any other 32-bit value is written in braces in decimal ("{9}", "{-1}",
// "{-2147483648}"), so every level reads back exactly and one changed cell is one changed line.
// Lines starting with '#' are comments (the writer puts one at the top saying what the characters
// mean); a line may end in "\r\n". Positions in errors are 1-based lines and columns (bytes).
// A block of cells (a part of a level, as copied to the clipboard) is written the same way: its
// rows, without the header; the whole level's text is also a block of 24 x 11.
#pragma once

#include "level/CellBlock.h"
#include "level/LevelGrid.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace level {

inline constexpr std::string_view kLevelTextHeader =
    "# pelkar level: 11 rows of 24 cells; . empty, 1-4 tile types, {n} any other value n";

// The header line, then the 11 rows, each line ending in '\n'.
std::string LevelToText(const LevelGrid& grid);

// Text that does not describe a level: where the reader stopped, and why.
class LevelTextError : public std::runtime_error {
public:
    LevelTextError(int line, int column, const std::string& reason);

    int line() const noexcept { return m_line; }
    int column() const noexcept { return m_column; }
    const std::string& reason() const noexcept { return m_reason; }

private:
    int m_line;
    int m_column;
    std::string m_reason;
};

// Reads a level from its text. Throws LevelTextError for a wrong number of rows or of cells in a
// row, an unknown character, or a braced value that is not a whole number in the 32-bit range.
LevelGrid LevelFromText(std::string_view text);

// Text of this size or more is refused before it is read.
inline constexpr std::size_t kBlockTextLimit = 1024 * 1024;

// The block's rows, each line ending in '\n'.
std::string BlockToText(const CellBlock& block);

// Reads a block from its text: 1 to 11 rows of 1 to 24 cells, every row as long as the first;
// comment lines and blank lines are left out. Throws LevelTextError for text of kBlockTextLimit
// bytes or more, a NUL byte anywhere (comments included), no rows, rows of different lengths, too
// many rows or cells, an unknown character, or a braced value that is not a whole number in the
// 32-bit range.
CellBlock BlockFromText(std::string_view text);

} // namespace level
