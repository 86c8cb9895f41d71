// The command line after a command's name: the options the command accepts and its operands,
// read the same way for every command ("--name=value", "-ovalue", or the value as the next word;
// "--" ends the options; "-" alone is an operand naming a standard stream).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

// A command line the program cannot run: the message, then the hint to try --help.
struct UsageError {
    std::string message;
};

struct Arguments {
    std::vector<std::string> operands;
    std::optional<std::string> output;
    std::optional<std::string> scale;
    std::optional<std::string> columns;
    std::optional<std::string> restore; // recover: the number of the copy to write out
    std::optional<std::string> drop;    // recover: the number of the copy to remove
    // --rules: "" to find the project file beside the levels, or the one --rules=FILE names.
    std::optional<std::string> rules;
    bool allowOther = false;
    bool noGrid = false;
    bool csv = false;
    bool dryRun = false; // remap: say what would change, change nothing
};

enum class Option { Output, Scale, AllowOther, NoGrid, Columns, Rules, Csv, DryRun, Restore, Drop };

// Throws UsageError for an option not in `accepted` or one without its value.
Arguments Parse(std::span<const std::string> words, std::span<const Option> accepted);

// Throws UsageError unless there are exactly `count` operands; `what` names the missing ones.
void ExpectOperands(const Arguments& arguments, std::size_t count, std::string_view what);

// The -o value; throws UsageError when there is none.
const std::string& RequiredOutput(const Arguments& arguments);

} // namespace tool
