// The one place the level tool starts another program: git, for the commands that work on a
// repository (git-setup, sheet --changed). GitProcess.cpp starts it on POSIX systems; the Windows
// build has GitProcessWindows.cpp, which refuses with a message saying so.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace tool {

struct GitResult {
    int status = 0;         // git's exit status
    std::string output;     // its standard output, at most `limit` bytes of it
    std::string errors;     // its standard error
    bool truncated = false; // the output went on beyond `limit`
};

// Runs `git ARGUMENTS...` in `folder` (empty: the current folder) to its end, its standard input
// empty. Throws Failure (kTrouble) when git cannot be started.
GitResult RunGit(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                 std::size_t limit = 16 * 1024 * 1024);

// The message of a git run that failed: the last line of its errors, else its exit status.
inline std::string GitProblem(const GitResult& result) {
    std::string errors = result.errors;
    while (!errors.empty() && (errors.back() == '\n' || errors.back() == '\r'))
        errors.pop_back();
    if (errors.empty())
        return "git ended with status " + std::to_string(result.status);
    const std::size_t start = errors.rfind('\n');
    return start == std::string::npos ? errors : errors.substr(start + 1);
}

} // namespace tool
