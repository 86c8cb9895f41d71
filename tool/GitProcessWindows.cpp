#include "tool/GitProcess.h"

#include "tool/ToolFiles.h"

namespace tool {

// The Windows build starts no other program.
GitResult RunGit(const std::vector<std::string>&, const std::filesystem::path&, std::size_t) {
    throw Failure{kTrouble, "git: the Windows build of pelkar-level does not run git; run this "
                            "command with the Linux or macOS build, or set the repository up "
                            "by hand (see pelkar-level --help)"};
}

} // namespace tool
