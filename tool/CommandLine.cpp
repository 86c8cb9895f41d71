/*
 * Turns the words after a command's name into Arguments, checking each option against the ones the
 * command accepts; ExpectOperands and RequiredOutput then check the result. Parse walks the words
 * once, and it takes the next word as well when an option's value is given that way. It throws
 * UsageError for an option the command does not accept, for a missing value, and for an unknown
 * option.
 */
#include "tool/CommandLine.h"

#include "tool/ToolFiles.h"

namespace tool {

Arguments Parse(std::span<const std::string> words, std::span<const Option> accepted) {
    const auto accepts = [&](Option option) {
        for (const Option each : accepted)
            if (each == option)
                return true;
        return false;
    };
    Arguments arguments;
    bool optionsEnded = false;
    for (std::size_t index = 0; index < words.size(); ++index) {
        const std::string& word = words[index];
        // A word is an operand when the options have ended, when it is empty, or when it does not
        // start with '-'. So an empty word is never read as an option.
        if (optionsEnded || word == kStandardStream || word.empty() || word[0] != '-') {
            arguments.operands.push_back(word);
            continue;
        }
        // After "--" every word is an operand, even one starting with '-'. The "--" itself is
        // dropped.
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        // The value of an option: "--name=value", "-ovalue", or the next word.
        const auto value = [&](std::string_view longName,
                               std::string_view shortName) -> std::optional<std::string> {
            const std::string withEquals = std::string(longName) + "=";
            if (word.starts_with(withEquals))
                return word.substr(withEquals.size());
            // A short name with more text after it carries its value joined: "-ofile" gives
            // "file". The word != shortName test leaves a bare "-o" to take the next word. Options
            // with an empty short name skip both short forms.
            if (!shortName.empty() && word.starts_with(shortName) && word != shortName)
                return word.substr(shortName.size());
            if (word == longName || (!shortName.empty() && word == shortName)) {
                // A value from the next word advances index, so the loop skips that word. It is
                // taken as the value even when it starts with '-'.
                if (index + 1 >= words.size())
                    throw UsageError{"option '" + word + "' needs a value"};
                return words[++index];
            }
            return std::nullopt;
        };
        // The checks run in a fixed order and the first match wins. An option given twice keeps
        // its last value.
        if (accepts(Option::Output))
            if (auto given = value("--output", "-o")) {
                arguments.output = *given;
                continue;
            }
        if (accepts(Option::Scale))
            if (auto given = value("--scale", "")) {
                arguments.scale = *given;
                continue;
            }
        if (accepts(Option::Columns))
            if (auto given = value("--columns", "")) {
                arguments.columns = *given;
                continue;
            }
        if (accepts(Option::Restore))
            if (auto given = value("--restore", "")) {
                arguments.restore = *given;
                continue;
            }
        if (accepts(Option::Drop))
            if (auto given = value("--drop", "")) {
                arguments.drop = *given;
                continue;
            }
        // The project file is optional, so only "--rules=FILE" names one.
        if (accepts(Option::Rules) && (word == "--rules" || word.starts_with("--rules="))) {
            // 8 is the length of "--rules=", so "--rules=a.x" stores "a.x". A bare "--rules"
            // stores "" and never takes the next word.
            arguments.rules = word == "--rules" ? "" : word.substr(8);
            if (word != "--rules" && arguments.rules->empty())
                throw UsageError{"option '--rules=' needs a file name"};
            continue;
        }
        if (accepts(Option::DryRun) && word == "--dry-run") {
            arguments.dryRun = true;
            continue;
        }
        if (accepts(Option::Csv) && word == "--csv") {
            arguments.csv = true;
            continue;
        }
        if (accepts(Option::AllowOther) && word == "--allow-other") {
            arguments.allowOther = true;
            continue;
        }
        if (accepts(Option::NoGrid) && word == "--no-grid") {
            arguments.noGrid = true;
            continue;
        }
        // Reached by any word starting with '-' that no accepted option matched.
        throw UsageError{"unrecognized option '" + word + "'"};
    }
    return arguments;
}

// Example: with count 1 and operands {"a", "b"}, the message names "b", the first operand beyond
// count.
void ExpectOperands(const Arguments& arguments, std::size_t count, std::string_view what) {
    if (arguments.operands.size() < count)
        throw UsageError{"missing " + std::string(what)};
    if (arguments.operands.size() > count)
        throw UsageError{"extra operand '" + arguments.operands[count] + "'"};
}

const std::string& RequiredOutput(const Arguments& arguments) {
    if (!arguments.output)
        throw UsageError{"missing output: -o FILE"};
    return *arguments.output;
}

} // namespace tool
