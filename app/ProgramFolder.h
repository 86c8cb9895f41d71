// The folder that holds the running program, as the file system seam finds the program's file.
#pragma once

#include <filesystem>

namespace app {

// The program's path up to and including its last folder separator. Where the system cannot
// say, the failure is told once on standard error and the current folder stands in for it.
std::filesystem::path ProgramFolder();

} // namespace app
