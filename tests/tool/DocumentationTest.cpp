// pelkar-level's commands and options as its command table and its parser take them, each in
// --help and in the manual page's synopsis under exactly the commands that take it, and in no
// page of the README or docs/ as a second reference.
#include "ChildProcess.h"
#include "DocumentText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::ContainsWord;
using testsupport::ReadText;
namespace fs = std::filesystem;

const fs::path kSource = SOURCE_FOLDER;

std::vector<std::string> Matches(const std::string& text, const std::regex& pattern) {
    std::vector<std::string> found;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), pattern);
         match != std::sregex_iterator(); ++match)
        for (std::size_t group = 1; group < match->size(); ++group)
            if ((*match)[group].matched && (*match)[group].length() > 0)
                found.push_back((*match)[group]);
    return found;
}

// The command names of the program's command table: {"show", Show}.
std::vector<std::string> Commands() {
    return Matches(ReadText(kSource / "tool/main.cpp"),
                   std::regex(R"re(\{"([a-z-]+)", [A-Z]\w*\})re"));
}

// The options the parser reads, each with all its spellings: value("--output", "-o") for one
// with a value, word == "--csv" for one without.
std::vector<std::vector<std::string>> Options() {
    const std::string parser = ReadText(kSource / "tool/CommandLine.cpp");
    std::vector<std::vector<std::string>> options;
    std::set<std::string> seen;
    const auto add = [&](std::vector<std::string> spellings) {
        if (seen.insert(spellings.front()).second)
            options.push_back(std::move(spellings));
    };
    const std::regex withValue(R"re(value\("(--[a-z-]+)", "(-[a-z])?"\))re");
    for (auto match = std::sregex_iterator(parser.begin(), parser.end(), withValue);
         match != std::sregex_iterator(); ++match) {
        std::vector<std::string> spellings{(*match)[1]};
        if ((*match)[2].matched)
            spellings.push_back((*match)[2]);
        add(spellings);
    }
    for (const std::string& flag : Matches(parser, std::regex(R"re(word == "(--[a-z-]+)")re")))
        add({flag});
    return options;
}

class ToolDocumentation : public testing::Test {
protected:
    static std::string ToolPath() {
        const char* other = std::getenv("PELKAR_LEVEL_PROGRAM");
        return other != nullptr && *other != '\0' ? other : TOOL_PATH;
    }
    window_test::CommandResult run(std::vector<std::string> arguments) {
        window_test::LaunchOptions options;
        options.arguments = {ToolPath()};
        options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
        options.environment = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
        options.workingFolder = folder.path();
        return window_test::runCommand(options);
    }
    // Whether the command takes the option: the parser names an option it refuses.
    bool takes(const std::string& command, const std::string& spelling) {
        const window_test::CommandResult result = run({command, spelling});
        return result.errors.find("unrecognized option '" + spelling + "'") == std::string::npos;
    }
    void SetUp() override {
        commands = Commands();
        options = Options();
        ASSERT_FALSE(commands.empty()) << "no command found in tool/main.cpp";
        ASSERT_FALSE(options.empty()) << "no option found in tool/CommandLine.cpp";
        for (const std::string& command : commands) {
            // The probe tells a refused option apart: an option no command has is refused.
            ASSERT_FALSE(takes(command, "--no-such-option")) << command;
            for (const auto& spellings : options)
                for (const std::string& spelling : spellings)
                    if (takes(command, spelling))
                        taking[spellings.front()].insert(command);
        }
    }

    window_test::TemporaryFolder folder{"pelkar-tool-documentation"};
    std::vector<std::string> commands;
    std::vector<std::vector<std::string>> options;
    std::map<std::string, std::set<std::string>> taking; // option -> the commands taking it
};

// An option's line of --help: the option field (up to two spaces) and what follows.
struct HelpLine {
    std::string field;
    std::string text;
};

std::vector<HelpLine> OptionLines(const std::string& help) {
    std::vector<HelpLine> lines;
    std::istringstream stream(help);
    for (std::string line; std::getline(stream, line);) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start == 0 || start == std::string::npos || line[start] != '-')
            continue;
        const std::size_t gap = line.find("  ", start);
        lines.push_back(
            {line.substr(start, gap - start), gap == std::string::npos ? "" : line.substr(gap)});
    }
    return lines;
}

TEST_F(ToolDocumentation, HelpNamesEveryCommandAndEveryOptionWithTheCommandsTakingIt) {
    const window_test::CommandResult help = run({"--help"});
    ASSERT_EQ(help.status, 0) << help.errors;
    for (const std::string& command : commands)
        EXPECT_NE(help.output.find("\n  " + command + " "), std::string::npos)
            << "--help has no line for " << command;
    const std::vector<HelpLine> lines = OptionLines(help.output);
    for (const auto& spellings : options) {
        for (const std::string& spelling : spellings)
            EXPECT_TRUE(ContainsWord(help.output, spelling)) << "--help lacks " << spelling;
        const HelpLine* line = nullptr;
        for (const HelpLine& each : lines)
            if (ContainsWord(each.field, spellings.front()))
                line = &each;
        ASSERT_NE(line, nullptr) << "--help has no line for " << spellings.front();
        for (const std::string& command : commands)
            EXPECT_EQ(ContainsWord(line->text, command),
                      taking[spellings.front()].contains(command))
                << spellings.front() << "'s line of --help and " << command << ": " << line->text;
    }
    for (const char* always : {"--help", "--version"})
        EXPECT_TRUE(ContainsWord(help.output, always)) << "--help lacks " << always;
}

TEST_F(ToolDocumentation, ManualPageGivesEachCommandItsOptionsAndNamesEverySpelling) {
    const std::string source = ReadText(kSource / "packaging/pelkar-level.1");
    const std::string text = testsupport::ManualPageText(source);
    const std::vector<std::string> synopsis = testsupport::SynopsisLines(source);
    for (const std::string& command : commands) {
        const std::string* line = nullptr;
        for (const std::string& each : synopsis)
            if ((each + " ").starts_with("pelkar-level " + command + " "))
                line = &each;
        ASSERT_NE(line, nullptr) << "the synopsis has no line for " << command;
        for (const auto& spellings : options) {
            bool named = false;
            for (const std::string& spelling : spellings)
                named = named || ContainsWord(*line, spelling);
            EXPECT_EQ(named, taking[spellings.front()].contains(command))
                << "the synopsis of " << command << " and " << spellings.front() << ": " << *line;
        }
    }
    for (const auto& spellings : options)
        for (const std::string& spelling : spellings)
            EXPECT_TRUE(ContainsWord(text, spelling)) << "pelkar-level(1) lacks " << spelling;
    for (const char* always : {"--help", "--version"})
        EXPECT_TRUE(ContainsWord(text, always)) << "pelkar-level(1) lacks " << always;
}

// The README and the pages of docs/ may show an option at work, but a page naming most of them
// has become a second reference, which the manual page and --help already are.
TEST_F(ToolDocumentation, NoPageOfTheReadmeOrDocsIsASecondReferenceOfTheOptions) {
    std::vector<fs::path> pages{kSource / "README.md"};
    for (const auto& entry : fs::directory_iterator(kSource / "docs"))
        if (entry.path().extension() == ".md" && entry.path().filename() != "performance.md")
            pages.push_back(entry.path());
    for (const fs::path& page : pages) {
        const std::string text = ReadText(page);
        std::vector<std::string> named;
        for (const auto& spellings : options)
            for (const std::string& spelling : spellings)
                if (ContainsWord(text, spelling)) {
                    named.push_back(spelling);
                    break;
                }
        EXPECT_LE(named.size() * 2, options.size())
            << page.filename() << " names " << testing::PrintToString(named);
    }
}

} // namespace
