/*
 * Finds the level files a git range changed and gives a reader for each one's bytes where the
 * range ends. TopFolder asks git for the repository's top folder, and the diff runs there so the
 * listed paths are relative to it. The returned read function captures the top folder, and the end
 * revision when there is one, by value, so it can be called after this returns. Without ".."
 * levels are read from files under the top folder; with it, from git cat-file of END:PATH.
 */
#include "tool/ChangedLevels.h"

#include "level/LetterCase.h"
#include "level/PathName.h"
#include "tool/GitProcess.h"
#include "tool/ProjectFiles.h"
#include "tool/ToolFiles.h"

namespace tool {

namespace {

std::string TopFolder() {
    const GitResult top = RunGit({"rev-parse", "--show-toplevel"}, {});
    if (top.status != 0)
        throw Failure{kTrouble, "sheet --changed: " + GitProblem(top)};
    std::string folder = top.output;
    // Git ends its output with a line break, which may include '\r'; stripping it leaves a usable
    // folder name.
    while (!folder.empty() && (folder.back() == '\n' || folder.back() == '\r'))
        folder.pop_back();
    return folder;
}

} // namespace

ChangedLevels FindChangedLevels(const std::string& range) {
    // A range starting with '-' would reach git as an option, so it is refused here.
    if (range.empty() || range.starts_with('-'))
        throw Failure{kTrouble, "sheet --changed: '" + range + "' is not a revision or range"};
    const std::string top = TopFolder();
    // With -z the names come NUL-separated and unquoted; "--" keeps the range from being read as a
    // path.
    const GitResult listed =
        RunGit({"diff", "--name-only", "-z", "--no-renames", range, "--"}, level::PathOfName(top));
    if (listed.status != 0)
        throw Failure{kTrouble, "sheet --changed " + range + ": " + GitProblem(listed)};
    ChangedLevels levels;
    for (std::size_t start = 0; start < listed.output.size();) {
        const std::size_t end = listed.output.find('\0', start);
        const std::string path = listed.output.substr(start, end - start);
        // The last name may have no NUL after it; npos then ends the loop.
        start = end == std::string::npos ? listed.output.size() : end + 1;
        if (level::FoldCase(path).ends_with(".pkr"))
            levels.paths.push_back(path);
    }
    // Where the range ends: B of A..B or A...B (HEAD when B is left out), else the working tree.
    const std::size_t dots = range.find("..");
    if (dots == std::string::npos) {
        levels.read = [top](const std::string& path) {
            return ReadInput(level::NameOfPath(level::PathOfName(top) / level::PathOfName(path)),
                             kLevelInputLimit);
        };
        return levels;
    }
    // "main...topic" gives "topic", "v1..topic" gives "topic", and "v1.." gives "", which becomes
    // HEAD.
    std::string end = range.substr(range.compare(dots, 3, "...") == 0 ? dots + 3 : dots + 2);
    if (end.empty())
        end = "HEAD";
    levels.read = [top, end](const std::string& path) {
        const GitResult blob = RunGit({"cat-file", "blob", end + ":" + path},
                                      level::PathOfName(top), kLevelInputLimit);
        // A path missing at the end revision makes cat-file fail, reported as deleted.
        if (blob.status != 0)
            throw Failure{kFailure, path + ": not in " + end + " (deleted)"};
        if (blob.truncated)
            throw Failure{kFailure, path + ": too large"};
        return std::vector<unsigned char>(blob.output.begin(), blob.output.end());
    };
    return levels;
}

} // namespace tool
