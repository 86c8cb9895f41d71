// stats: how many cells of each type every level holds, as a table or as CSV, the types named by
// the project file beside the first level.
#include "level/LevelFile.h"
#include "level/LevelRules.h"
#include "tool/CommandLine.h"
#include "tool/Commands.h"
#include "tool/ProjectFiles.h"
#include "tool/ToolFiles.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace tool {

namespace {

// A CSV field as RFC 4180 writes it, quoted when it holds a separator, a quote or a line end.
// A field a spreadsheet would take for a formula (one starting with =, +, -, @, a tab or a
// carriage return) gets a leading ' so that it is shown as text and never run.
std::string CsvField(const std::string& text) {
    const bool formula =
        !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
    const std::string field = formula ? "'" + text : text;
    if (field.find_first_of(",\"\r\n") == std::string::npos)
        return field;
    std::string quoted = "\"";
    for (const char c : field)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string Padded(const std::string& text, std::size_t width, bool right) {
    const std::string space(width > text.size() ? width - text.size() : 0, ' ');
    return right ? space + text : text + space;
}

} // namespace

int Stats(std::span<const std::string> words) {
    constexpr Option kOptions[] = {Option::Csv};
    const Arguments arguments = Parse(words, kOptions);
    if (arguments.operands.empty())
        throw UsageError{"missing level file operand"};
    ProjectFiles projectFiles;
    const level::ProjectFile* project = projectFiles.beside(arguments.operands.front());
    // The table's rows, the first its header.
    std::vector<std::vector<std::string>> rows(1, {"level"});
    for (level::TileType type = 0; type < level::kTileTypeCount; ++type)
        rows[0].push_back(project ? level::TileName(*project, type) : std::to_string(type));
    rows[0].push_back("other");
    int status = kSuccess;
    for (const std::string& name : arguments.operands) {
        std::vector<unsigned char> bytes;
        try {
            bytes = ReadInput(name, kLevelInputLimit);
        } catch (const Failure& failure) {
            std::fputs((std::string(kProgram) + ": " + failure.message + "\n").c_str(), stderr);
            status = kTrouble;
            continue;
        }
        if (bytes.size() != level::kLevelFileSize) {
            std::fputs((std::string(kProgram) + ": " + DisplayName(name) + ": " +
                        SizeProblem(bytes.size()) + "\n")
                           .c_str(),
                       stderr);
            status = std::max(status, kFailure);
            continue;
        }
        const level::TypeCounts counts = level::CountTypes(level::DecodeLevel(
            std::span<const unsigned char, level::kLevelFileSize>(bytes.data(), bytes.size())));
        std::vector<std::string>& row = rows.emplace_back(1, DisplayName(name));
        for (const int count : counts.types)
            row.push_back(std::to_string(count));
        row.push_back(std::to_string(counts.other));
    }
    std::string text;
    if (arguments.csv) {
        for (const auto& row : rows)
            for (std::size_t column = 0; column < row.size(); ++column)
                text += CsvField(row[column]) + (column + 1 < row.size() ? "," : "\n");
    } else {
        // The level names left-aligned, the counts right-aligned under their type's name.
        std::vector<std::size_t> widths(rows[0].size(), 0);
        for (const auto& row : rows)
            for (std::size_t column = 0; column < row.size(); ++column)
                widths[column] = std::max(widths[column], row[column].size());
        for (const auto& row : rows) {
            std::string line;
            for (std::size_t column = 0; column < row.size(); ++column)
                line += (column > 0 ? "  " : "") + Padded(row[column], widths[column], column > 0);
            text += line + "\n";
        }
    }
    WriteStandardOutput(text);
    return status;
}

} // namespace tool
