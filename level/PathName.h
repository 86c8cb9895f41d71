// Names of files are UTF-8 inside the program on every system (level names, messages, the shell's
// words); a path holds a name in the system's own encoding. The conversion between the two.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace level {

std::filesystem::path PathOfName(std::string_view name);
std::string NameOfPath(const std::filesystem::path& path);
// The name with '/' between folders on every system, so that messages name a path alike.
std::string GenericNameOfPath(const std::filesystem::path& path);

} // namespace level
