// The folder that holds the running executable.
#pragma once

#include <filesystem>

namespace platform {

// The executable's path up to and including its last folder separator.
std::filesystem::path ProgramFolder();

} // namespace platform
