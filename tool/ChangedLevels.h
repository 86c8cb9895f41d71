// The level files a range of commits changed, as git lists them (`git diff --name-only`), for
// `sheet --changed`: "REV" compares REV with the working tree, "A..B" and "A...B" (B defaulting
// to HEAD) compare two commits and draw each level as B has it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tool {

struct ChangedLevels {
    // From the repository's top folder, in git's order.
    std::vector<std::string> paths;
    // A level's bytes where the range ends: Failure with "PATH: reason" when it has none there
    // (deleted) or it cannot be read.
    std::function<std::vector<unsigned char>(const std::string& path)> read;
};

// Failure (kTrouble) when git cannot be run, the current folder is in no repository or git
// refuses the range.
ChangedLevels FindChangedLevels(const std::string& range);

} // namespace tool
