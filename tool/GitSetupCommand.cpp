// git-setup: a repository set up for levels: .gitattributes sends .pkr files through the tool's
// textconv (git diff, log -p, show print cell rows) and its merge driver (merge, rebase and
// cherry-pick merge levels cell by cell). Only what is missing is written, and said.
#include "level/PathName.h"
#include "tool/CommandLine.h"
#include "tool/Commands.h"
#include "tool/GitProcess.h"
#include "tool/ProjectFiles.h"
#include "tool/ToolFiles.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace tool {

namespace {

// The line that routes .pkr files to the diff and merge drivers named pkr, whose commands the
// settings below define; it counts as present only as a whole line equal to this text.
constexpr char kAttributesLine[] = "*.pkr diff=pkr merge=pkr";

// Strips all trailing '\n' and '\r', so git's output and CRLF lines compare as plain text: "x\r\n"
// becomes "x".
std::string WithoutLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace

int GitSetup(std::span<const std::string> words) {
    const Arguments arguments = Parse(words, {});
    if (arguments.operands.size() > 1)
        throw UsageError{"extra operand '" + arguments.operands[1] + "'"};
    const std::string repository = arguments.operands.empty() ? "." : arguments.operands[0];
    if (repository.empty() || repository == kStandardStream)
        throw UsageError{"the REPO operand names a folder"};
    // git finds the working tree's top from the folder given, so any subfolder of a repository
    // sets up the whole repository.
    const GitResult top = RunGit({"rev-parse", "--show-toplevel"}, level::PathOfName(repository));
    // A failing git, or an empty top, means the folder is not in a working tree.
    if (top.status != 0 || WithoutLineEnd(top.output).empty())
        throw Failure{kTrouble,
                      repository + ": not in a git working tree (" + GitProblem(top) + ")"};
    const std::filesystem::path folder = level::PathOfName(WithoutLineEnd(top.output));
    std::string written;

    // .gitattributes: the line added unless it is there.
    const std::string attributes = level::NameOfPath(folder / ".gitattributes");
    std::string text;
    // An existence check that fails counts as no file; text then stays empty and the file is
    // written with the line alone.
    if (std::error_code error; std::filesystem::exists(level::PathOfName(attributes), error)) {
        const std::vector<unsigned char> bytes = ReadInput(attributes, kTextInputLimit);
        text.assign(bytes.begin(), bytes.end());
    }
    bool present = false;
    for (std::size_t start = 0; start < text.size() && !present;) {
        // find gives npos for a last line without '\n', which min clamps to the text's end.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        present = WithoutLineEnd(text.substr(start, end - start)) == kAttributesLine;
        start = end + 1;
    }
    if (!present) {
        // A last line missing its '\n' gets one, so the added line does not join onto it.
        if (!text.empty() && text.back() != '\n')
            text += '\n';
        WriteOutput(attributes, text + kAttributesLine + "\n");
        written += "  " + attributes + ": added " + kAttributesLine + "\n";
    }

    // The repository's own configuration.
    const std::pair<const char*, const char*> settings[] = {
        {"diff.pkr.textconv", "pelkar-level show"},
        {"merge.pkr.name", "pelkar-level: levels merged cell by cell"},
        {"merge.pkr.driver", "pelkar-level merge %O %A %B --path %P"},
    };
    for (const auto& [key, value] : settings) {
        // Each key is read before it is set: one already holding the value is skipped, and another
        // value is replaced and reported with what it was.
        const GitResult current = RunGit({"config", "--local", "--get", key}, folder);
        if (current.status == 0 && WithoutLineEnd(current.output) == value)
            continue;
        const GitResult set = RunGit({"config", "--local", key, value}, folder);
        if (set.status != 0)
            throw Failure{kTrouble, "git config " + std::string(key) + ": " + GitProblem(set)};
        written += std::string("  git config ") + key + " '" + value + "'" +
                   (current.status == 0 ? " (was '" + WithoutLineEnd(current.output) + "')" : "") +
                   "\n";
    }
    // written is empty only when no line was added and no key set.
    WriteStandardOutput(
        written.empty()
            ? level::NameOfPath(folder) + ": already set up for levels; nothing changed\n"
            : level::NameOfPath(folder) + ": set up for levels (pelkar-level must be on " +
                  "the PATH of whoever runs git):\n" + written);
    return kSuccess;
}

} // namespace tool
