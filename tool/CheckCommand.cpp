// check: whether files are levels, one line per problem; and diff: the cells two levels differ in.
#include "level/LevelFile.h"
#include "tool/CommandLine.h"
#include "tool/Commands.h"
#include "tool/ToolFiles.h"

#include <algorithm>
#include <cstdio>

namespace tool {

int Check(std::span<const std::string> words) {
    constexpr Option kOptions[] = {Option::AllowOther};
    const Arguments arguments = Parse(words, kOptions);
    if (arguments.operands.empty())
        throw UsageError{"missing level file operand"};
    int status = kSuccess;
    std::string report;
    for (const std::string& name : arguments.operands) {
        std::vector<unsigned char> bytes;
        try {
            bytes = ReadInput(name, kLevelInputLimit);
        } catch (const Failure& failure) {
            std::fputs((std::string(kProgram) + ": " + failure.message + "\n").c_str(), stderr);
            status = kTrouble;
            continue;
        }
        const std::string shown = DisplayName(name) + ": ";
        if (bytes.size() != level::kLevelFileSize) {
            report += shown + SizeProblem(bytes.size()) + "\n";
            status = std::max(status, kFailure);
        }
        if (arguments.allowOther)
            continue;
        // The cells the editor would load from the file, however long it is.
        level::LevelFileBytes levelBytes{};
        std::copy_n(bytes.begin(), std::min(bytes.size(), levelBytes.size()), levelBytes.begin());
        const level::LevelGrid grid = level::DecodeLevel(levelBytes);
        const auto records = static_cast<level::CellIndex>(
            std::min(bytes.size(), level::kLevelFileSize) / level::kRecordSize);
        for (level::CellIndex cell = 0; cell < records; ++cell)
            if (!level::IsTileType(grid.cell(cell))) {
                report += shown + CellPlace(cell) + ": " + std::to_string(grid.cell(cell)) +
                          " is not a tile type (0 to 4)\n";
                status = std::max(status, kFailure);
            }
    }
    WriteStandardOutput(report);
    return status;
}

int Diff(std::span<const std::string> words) {
    const Arguments arguments = Parse(words, {});
    ExpectOperands(arguments, 2, "level file operands: A B");
    if (arguments.operands[0] == kStandardStream && arguments.operands[1] == kStandardStream)
        throw UsageError{"only one of A and B can be standard input"};
    const level::LevelGrid before = ReadLevel(arguments.operands[0], kTrouble);
    const level::LevelGrid after = ReadLevel(arguments.operands[1], kTrouble);
    std::string report;
    for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell)
        if (before.cell(cell) != after.cell(cell))
            report += CellPlace(cell) + ": " + std::to_string(before.cell(cell)) + " -> " +
                      std::to_string(after.cell(cell)) + "\n";
    WriteStandardOutput(report);
    return report.empty() ? kSuccess : kFailure;
}

} // namespace tool
