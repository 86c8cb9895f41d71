// merge: three levels merged cell by cell, as git's merge driver runs it (BASE OURS THEIRS, the
// result into OURS); resolve: a side taken for the cells a merge left in conflict.
#include "level/IoError.h"
#include "level/LevelFile.h"
#include "level/PathName.h"
#include "level/SaveFile.h"
#include "tool/CommandLine.h"
#include "tool/Commands.h"
#include "tool/LevelMerge.h"
#include "tool/ProjectFiles.h"
#include "tool/ToolFiles.h"
#include "tool/ValueOptions.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

namespace tool {

namespace {

// The names of the types for the messages, or none: a project file that cannot be read does not
// stop a merge, whose lines then give numbers.
const level::ProjectFile* NamesBeside(ProjectFiles& projectFiles, const std::string& levelName) {
    try {
        return projectFiles.beside(levelName);
    } catch (const Failure& failure) {
        std::fputs(
            (std::string(kProgram) + ": " + failure.message + " (types given by number)\n").c_str(),
            stderr);
        return nullptr;
    }
}

bool Exists(const std::string& name) {
    std::error_code error;
    return std::filesystem::exists(level::PathOfName(name), error);
}

void Remove(const std::string& name) {
    std::error_code error;
    std::filesystem::remove(level::PathOfName(name), error);
    if (error)
        throw Failure{kTrouble, name + ": " + error.message()};
}

// git's temporary file of OURS, which the driver's form (--path) writes the result into: git
// reads it back and writes the level into its store and the work tree itself, then removes it.
// It is saved as any level is (a temporary file renamed over it) but not synced to the disk,
// which would buy nothing there and take most of the merge's time.
struct UnsyncedFileSystem : level::FileSystem {
    int fsync(int) override { return 0; }
    void syncFolder(const char*) override {}
};

void WriteUnsynced(const std::string& name, std::span<const unsigned char> bytes) {
    try {
        UnsyncedFileSystem fileSystem;
        level::SaveFile file(name, fileSystem);
        file.write(bytes);
        file.commit();
    } catch (const level::IoError& error) {
        throw Failure{kTrouble, name + ": " + error.what()};
    }
}

std::vector<unsigned char> Bytes(const level::LevelGrid& grid) {
    const level::LevelFileBytes bytes = level::EncodeLevel(grid);
    return {bytes.begin(), bytes.end()};
}

} // namespace

int Merge(std::span<const std::string> given) {
    std::vector<std::string> words(given.begin(), given.end());
    const std::optional<std::string> path = TakeValueOption(words, "path");
    constexpr Option kOptions[] = {Option::Output};
    const Arguments arguments = Parse(words, kOptions);
    ExpectOperands(arguments, 3, "level file operands: BASE OURS THEIRS");
    const std::string &baseName = arguments.operands[0], &oursName = arguments.operands[1],
                      &theirsName = arguments.operands[2];
    if (std::count(arguments.operands.begin(), arguments.operands.end(), kStandardStream) > 1)
        throw UsageError{"only one of BASE, OURS and THEIRS can be standard input"};
    if (path && path->empty())
        throw UsageError{"option '--path' needs a file name"};
    // The result goes over OURS unless -o names another file; never over BASE or THEIRS.
    const std::string output = arguments.output.value_or(oursName);
    const std::string inputs[] = {baseName, theirsName};
    RefuseOutputOverInput(output, inputs);
    // The level's own name (git's temporary files stand for --path): where the conflict file
    // goes and where the project file is found.
    const std::string levelName = path.value_or(output);

    const level::LevelGrid base = ReadLevel(baseName, kTrouble);
    const level::LevelGrid ours = ReadLevel(oursName, kTrouble);
    const level::LevelGrid theirs = ReadLevel(theirsName, kTrouble);
    const LevelMergeResult result = MergeLevels(base, ours, theirs);

    const bool conflictFile = levelName != kStandardStream;
    const std::string conflictName = ConflictFileName(levelName);
    const bool gitTemporary = path && output == oursName && output != kStandardStream;
    if (result.conflicts.empty()) {
        if (gitTemporary)
            WriteUnsynced(output, Bytes(result.merged));
        else
            WriteOutput(output, Bytes(result.merged));
        // A list left by an earlier merge of this level no longer applies.
        if (conflictFile && Exists(conflictName)) {
            Remove(conflictName);
            std::fputs(
                (std::string(kProgram) + ": " + conflictName + " of an earlier merge removed\n")
                    .c_str(),
                stderr);
        }
        return kSuccess;
    }

    ProjectFiles projectFiles;
    const level::ProjectFile* project = NamesBeside(projectFiles, levelName);
    std::string report;
    for (const CellConflict& conflict : result.conflicts)
        report += ConflictLine(conflict, project) + "\n";
    if (output == kStandardStream) {
        WriteStandardOutput(Bytes(result.merged));
        if (conflictFile)
            WriteOutput(conflictName, ConflictFileText(levelName, result.conflicts, project));
    } else if (gitTemporary) {
        WriteUnsynced(output, Bytes(result.merged));
        WriteOutput(conflictName, ConflictFileText(levelName, result.conflicts, project));
    } else {
        OutputFiles files;
        files.add(output, Bytes(result.merged));
        if (conflictFile)
            files.add(conflictName, ConflictFileText(levelName, result.conflicts, project));
        files.commit();
    }
    const std::size_t count = result.conflicts.size();
    report += std::string(kProgram) + ": " + DisplayName(levelName) + ": " + std::to_string(count) +
              " conflicting cell" + (count == 1 ? "" : "s") + ", holding ours" +
              (conflictFile ? "; listed in " + conflictName + "; take a side with '" + kProgram +
                                  " resolve " + levelName + " --take ours|theirs'"
                            : std::string()) +
              "\n";
    std::fputs(report.c_str(), stderr);
    return kFailure;
}

int Resolve(std::span<const std::string> given) {
    std::vector<std::string> words(given.begin(), given.end());
    const std::optional<std::string> take = TakeValueOption(words, "take");
    const std::vector<std::string> cellWords = TakeValueOptions(words, "cell");
    const Arguments arguments = Parse(words, {});
    ExpectOperands(arguments, 1, "level file operand");
    const std::string& levelName = arguments.operands[0];
    if (levelName == kStandardStream)
        throw UsageError{"resolve changes a level file: name it, not '-'"};
    if (!take)
        throw UsageError{"missing --take ours|theirs"};
    if (*take != "ours" && *take != "theirs")
        throw UsageError{"invalid side '" + *take + "' (ours or theirs)"};
    std::set<level::CellIndex> chosen;
    for (const std::string& word : cellWords) {
        level::CellIndex cell = 0;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), cell);
        if (error != std::errc() || end != word.data() + word.size() || cell < 0 ||
            cell >= level::kCellCount)
            throw UsageError{"invalid cell '" + word + "' (0 to 263)"};
        chosen.insert(cell);
    }

    const std::string conflictName = ConflictFileName(levelName);
    if (!Exists(conflictName))
        throw Failure{kTrouble,
                      levelName + ": no merge conflicts to resolve (no " + conflictName + ")"};
    const std::vector<unsigned char> text = ReadInput(conflictName, kTextInputLimit);
    const std::vector<CellConflict> conflicts = ParseConflictFile(
        std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), conflictName);
    for (const level::CellIndex cell : chosen)
        if (std::none_of(conflicts.begin(), conflicts.end(),
                         [&](const CellConflict& conflict) { return conflict.cell == cell; }))
            throw Failure{kTrouble,
                          conflictName + ": cell " + std::to_string(cell) + " is not in conflict"};
    level::LevelGrid grid = ReadLevel(levelName, kTrouble);
    std::vector<CellConflict> left;
    int taken = 0;
    for (const CellConflict& conflict : conflicts) {
        if (!chosen.empty() && !chosen.contains(conflict.cell)) {
            left.push_back(conflict);
            continue;
        }
        grid.setCell(conflict.cell, *take == "ours" ? conflict.ours : conflict.theirs);
        ++taken;
    }
    ProjectFiles projectFiles;
    OutputFiles files;
    files.add(levelName, Bytes(grid));
    if (!left.empty())
        files.add(conflictName,
                  ConflictFileText(levelName, left, NamesBeside(projectFiles, levelName)));
    files.commit();
    if (left.empty())
        Remove(conflictName);
    WriteStandardOutput(levelName + ": " + *take + " taken in " + std::to_string(taken) + " cell" +
                        (taken == 1 ? "" : "s") + "; " +
                        (left.empty() ? "no conflicts left, " + conflictName + " removed"
                                      : std::to_string(left.size()) + " left in " + conflictName) +
                        "\n");
    return kSuccess;
}

} // namespace tool
