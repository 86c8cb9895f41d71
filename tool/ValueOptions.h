// Options that only one command takes, read before the shared command line (CommandLine.h) reads
// the rest: "--name=value" or "--name value", up to a "--".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

// Removes every "--NAME=VALUE" and "--NAME VALUE" from `words` and gives their values in order.
// Throws UsageError for "--NAME" without a value.
std::vector<std::string> TakeValueOptions(std::vector<std::string>& words, std::string_view name);

// The same for an option given at most once (UsageError when it is given twice).
std::optional<std::string> TakeValueOption(std::vector<std::string>& words, std::string_view name);

} // namespace tool
