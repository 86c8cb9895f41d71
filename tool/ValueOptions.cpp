/*
 * Pulls one named option's values out of the argument words before the shared parser sees them,
 * keeping every other word, and everything from a "--" on, in order.
 */
#include "tool/ValueOptions.h"

#include "tool/CommandLine.h"

namespace tool {

std::vector<std::string> TakeValueOptions(std::vector<std::string>& words, std::string_view name) {
    const std::string option = "--" + std::string(name);
    std::vector<std::string> values;
    std::vector<std::string> rest;
    for (std::size_t index = 0; index < words.size(); ++index) {
        const std::string& word = words[index];
        // The "--" itself is kept in rest, so the shared command line still sees it.
        if (word == "--") {
            rest.insert(rest.end(), words.begin() + static_cast<std::ptrdiff_t>(index),
                        words.end());
            break;
        }
        if (word.starts_with(option + "=")) {
            values.push_back(word.substr(option.size() + 1));
        } else if (word == option) {
            // "--NAME" as the last word has no value: words {"--take"} throw.
            if (index + 1 >= words.size())
                throw UsageError{"option '" + option + "' needs a value"};
            values.push_back(words[++index]);
        } else {
            rest.push_back(word);
        }
    }
    words = std::move(rest);
    return values;
}

std::optional<std::string> TakeValueOption(std::vector<std::string>& words, std::string_view name) {
    std::vector<std::string> values = TakeValueOptions(words, name);
    if (values.size() > 1)
        throw UsageError{"option '--" + std::string(name) + "' given more than once"};
    if (values.empty())
        return std::nullopt;
    return values.front();
}

} // namespace tool
