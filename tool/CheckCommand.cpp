// check: whether files are levels, one line per problem; and diff: the cells two levels differ in.
#include "level/LevelFile.h"
#include "level/PathName.h"
#include "tool/CommandLine.h"
#include "tool/Commands.h"
#include "tool/DiffPicture.h"
#include "tool/LevelMerge.h"
#include "tool/ProjectFiles.h"
#include "tool/ToolFiles.h"
#include "tool/ValueOptions.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

namespace tool {

int Check(std::span<const std::string> words) {
    constexpr Option kOptions[] = {Option::AllowOther, Option::Rules};
    const Arguments arguments = Parse(words, kOptions);
    if (arguments.operands.empty())
        throw UsageError{"missing level file operand"};
    // The rules: of the project file named, else of the one beside each level.
    std::optional<level::ProjectFile> namedProject;
    if (arguments.rules && !arguments.rules->empty())
        namedProject = ReadNamedProjectFile(*arguments.rules);
    ProjectFiles projectFiles;
    int status = kSuccess;
    // Written level by level: the report of many levels may be far larger than the rules.
    for (const std::string& name : arguments.operands) {
        std::string report;
        std::vector<unsigned char> bytes;
        try {
            bytes = ReadInput(name, kLevelInputLimit);
        } catch (const Failure& failure) {
            std::fputs((std::string(kProgram) + ": " + failure.message + "\n").c_str(), stderr);
            status = kTrouble;
            continue;
        }
        const std::string shown = DisplayName(name) + ": ";
        // A merge left cells in conflict: the level is not finished until a side is taken.
        if (std::error_code error;
            name != kStandardStream &&
            std::filesystem::exists(level::PathOfName(ConflictFileName(name)), error)) {
            report += shown + "merge conflicts not resolved, listed in " + ConflictFileName(name) +
                      " ('" + kProgram + " resolve " + name + " --take ours|theirs')\n";
            status = std::max(status, kFailure);
        }
        if (bytes.size() != level::kLevelFileSize) {
            report += shown + SizeProblem(bytes.size()) + "\n";
            status = std::max(status, kFailure);
        }
        // The cells the editor would load from the file, however long it is.
        level::LevelFileBytes levelBytes{};
        std::copy_n(bytes.begin(), std::min(bytes.size(), levelBytes.size()), levelBytes.begin());
        const level::LevelGrid grid = level::DecodeLevel(levelBytes);
        const auto records = static_cast<level::CellIndex>(
            std::min(bytes.size(), level::kLevelFileSize) / level::kRecordSize);
        for (level::CellIndex cell = 0; cell < records && !arguments.allowOther; ++cell)
            if (!level::IsTileType(grid.cell(cell))) {
                report += shown + CellPlace(cell) + ": " + std::to_string(grid.cell(cell)) +
                          " is not a tile type (0 to 4)\n";
                status = std::max(status, kFailure);
            }
        // A file that is not a level's size has no cells to keep rules.
        if (!arguments.rules || bytes.size() != level::kLevelFileSize) {
            WriteStandardOutput(report);
            continue;
        }
        const level::ProjectFile* project =
            namedProject ? &*namedProject : projectFiles.beside(name);
        if (!project) {
            const std::string folder = level::NameOfPath(level::PathOfName(name).parent_path());
            throw Failure{kTrouble, (folder.empty() ? std::string() : folder + "/") +
                                        level::kProjectFileName + ": no project file beside " +
                                        DisplayName(name)};
        }
        const std::string broken = BrokenRules(DisplayName(name), *project, grid);
        report += broken;
        if (!broken.empty())
            status = std::max(status, kFailure);
        WriteStandardOutput(report);
    }
    return status;
}

int Diff(std::span<const std::string> given) {
    std::vector<std::string> words(given.begin(), given.end());
    const std::optional<std::string> png = TakeValueOption(words, "png");
    const Arguments arguments = Parse(words, {});
    ExpectOperands(arguments, 2, "level file operands: A B");
    if (arguments.operands[0] == kStandardStream && arguments.operands[1] == kStandardStream)
        throw UsageError{"only one of A and B can be standard input"};
    const level::LevelGrid before = ReadLevel(arguments.operands[0], kTrouble);
    const level::LevelGrid after = ReadLevel(arguments.operands[1], kTrouble);
    // --png: the two side by side, the changed cells framed, instead of the list.
    if (png) {
        RefuseOutputOverInput(*png, arguments.operands);
        const auto label = [](const std::string& name) {
            return name == kStandardStream ? DisplayName(name)
                                           : level::NameOfPath(level::PathOfName(name).filename());
        };
        WriteOutput(*png, DiffPng(before, after, label(arguments.operands[0]),
                                  label(arguments.operands[1])));
        return before == after ? kSuccess : kFailure;
    }
    std::string report;
    for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell)
        if (before.cell(cell) != after.cell(cell))
            report += CellPlace(cell) + ": " + std::to_string(before.cell(cell)) + " -> " +
                      std::to_string(after.cell(cell)) + "\n";
    WriteStandardOutput(report);
    return report.empty() ? kSuccess : kFailure;
}

} // namespace tool
