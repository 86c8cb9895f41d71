// The level as CSV: 11 lines of 24 comma-separated values, the cells' values as stored.
#include "level/TextExcerpt.h"
#include "tool/MapFormats.h"
#include "tool/TiledMap.h"

namespace tool {

// Writes the top row first, and within each row the columns left to right, using CellIndexOf for
// each cell's place in the grid. Values are written in decimal, so negative values keep their '-'.
std::string WriteCsv(const level::LevelGrid& grid) {
    std::string out;
    out.reserve(level::kCellCount * 3);
    for (int row = 0; row < level::kRows; ++row) {
        for (int column = 0; column < level::kColumns; ++column) {
            if (column > 0)
                out += ',';
            out += std::to_string(grid.cell(level::CellIndexOf(column, row)));
        }
        out += '\n';
    }
    return out;
}

// Splits the text on '\n' and drops a trailing '\r', so both line endings read the same. Each
// field is trimmed of spaces and tabs before it is parsed.
level::LevelGrid ReadCsv(std::string_view text) {
    level::LevelGrid grid;
    int row = 0;
    std::size_t at = 0;
    int line = 1;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        std::string_view content = text.substr(at, end == std::string_view::npos ? end : end - at);
        at = end == std::string_view::npos ? text.size() : end + 1;
        if (content.ends_with('\r'))
            content.remove_suffix(1);
        // Only an empty line at the very end is skipped. An empty line earlier in the text is read
        // as a row.
        if (content.empty() && at >= text.size())
            break; // the newline that ends the last row
        // Checked before the line is parsed, so a 12th line fails with its own line number.
        if (row == level::kRows)
            throw MapFormatError("more than 11 rows", line);
        int column = 0;
        std::size_t start = 0;
        while (true) {
            const std::size_t comma = content.find(',', start);
            std::string_view field =
                content.substr(start, comma == std::string_view::npos ? comma : comma - start);
            while (!field.empty() && (field.front() == ' ' || field.front() == '\t'))
                field.remove_prefix(1);
            while (!field.empty() && (field.back() == ' ' || field.back() == '\t'))
                field.remove_suffix(1);
            std::int32_t value = 0;
            // Tested before parsing, so a 25th field is reported as one value too many even when
            // it is not a number.
            if (column == level::kColumns)
                throw MapFormatError("more than 24 values in row " + std::to_string(row + 1), line);
            if (!ParseInt32(field, value))
                throw MapFormatError("'" + level::Excerpt(field) + "' is not a 32-bit whole number",
                                     line);
            grid.setCell(level::CellIndexOf(column, row), value);
            ++column;
            if (comma == std::string_view::npos)
                break;
            start = comma + 1;
        }
        if (column != level::kColumns)
            throw MapFormatError("row " + std::to_string(row + 1) + " has " +
                                     std::to_string(column) + " values, not 24",
                                 line);
        ++row;
        ++line;
    }
    // Fewer than 11 rows fail here, including empty text, which gives "0 rows, not 11".
    if (row != level::kRows)
        throw MapFormatError(std::to_string(row) + " rows, not 11", line);
    return grid;
}

} // namespace tool
