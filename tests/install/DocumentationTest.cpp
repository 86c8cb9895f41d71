// The editor's options as its parser takes them, each in --help and in the manual page; every
// page of docs/ linked from the README; and every link of the README and of docs/ leading to a
// file (and to a heading of it, where it names one).
#include "DocumentText.h"
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using testsupport::ContainsWord;
using testsupport::ReadText;
namespace fs = std::filesystem;

const fs::path kSource = SOURCE_FOLDER;

// The options the parser compares its arguments with: argument == "--window".
std::vector<std::string> EditorOptions() {
    const std::string parser = ReadText(kSource / "app/CommandLine.cpp");
    const std::regex option(R"re(argument == "(--[a-z-]+)")re");
    std::vector<std::string> options;
    for (auto match = std::sregex_iterator(parser.begin(), parser.end(), option);
         match != std::sregex_iterator(); ++match)
        if (std::find(options.begin(), options.end(), (*match)[1]) == options.end())
            options.push_back((*match)[1]);
    return options;
}

TEST(EditorDocumentation, HelpAndManualPageNameEveryOptionTheParserTakes) {
    const std::vector<std::string> options = EditorOptions();
    ASSERT_FALSE(options.empty()) << "no option found in app/CommandLine.cpp";
    const auto refused = [](std::string_view option) {
        const std::string_view words[] = {option, "value"};
        return app::ParseCommandLine(words, "/").error.find("option '" + std::string(option)) !=
               std::string::npos;
    };
    // What was read from the source is what the parser takes, and an unknown option is refused.
    ASSERT_TRUE(refused("--no-such-option"));
    const std::string source = ReadText(kSource / "packaging/pelkar-editor.6");
    const std::string page = testsupport::ManualPageText(source);
    std::string synopsis;
    for (const std::string& line : testsupport::SynopsisLines(source))
        synopsis += line + "\n";
    for (const std::string& option : options) {
        EXPECT_FALSE(refused(option)) << option;
        EXPECT_TRUE(ContainsWord(app::kHelpText, option)) << "--help lacks " << option;
        EXPECT_TRUE(ContainsWord(synopsis, option)) << "the synopsis lacks " << option;
        EXPECT_TRUE(ContainsWord(page, option)) << "pelkar-editor(6) lacks " << option;
    }
}

// The README and the pages of docs/ (the report make bench writes included).
std::vector<fs::path> Pages() {
    std::vector<fs::path> pages{kSource / "README.md"};
    for (const auto& entry : fs::directory_iterator(kSource / "docs"))
        if (entry.path().extension() == ".md")
            pages.push_back(entry.path());
    return pages;
}

TEST(EditorDocumentation, ReadmeLinksEveryPageOfDocs) {
    std::set<fs::path> linked;
    for (const std::string& target : testsupport::MarkdownLinks(ReadText(kSource / "README.md")))
        linked.insert((kSource / target.substr(0, target.find('#'))).lexically_normal());
    for (const fs::path& page : Pages())
        if (page.parent_path() == kSource / "docs") {
            EXPECT_TRUE(linked.contains(page.lexically_normal()))
                << "the README does not link docs/" << page.filename().string();
        }
}

TEST(EditorDocumentation, EveryLinkOfTheReadmeAndDocsLeadsToAFileAndItsHeading) {
    for (const fs::path& page : Pages()) {
        const std::string text = ReadText(page);
        for (const std::string& target : testsupport::MarkdownLinks(text)) {
            if (target.find("://") != std::string::npos || target.starts_with("mailto:"))
                continue;
            const std::size_t hash = target.find('#');
            const std::string file = target.substr(0, hash);
            const fs::path linked = file.empty() ? page : page.parent_path() / file;
            EXPECT_TRUE(fs::exists(linked)) << page.filename() << " links " << target;
            if (hash == std::string::npos || !fs::exists(linked))
                continue;
            const std::vector<std::string> anchors = testsupport::MarkdownAnchors(ReadText(linked));
            EXPECT_NE(std::find(anchors.begin(), anchors.end(), target.substr(hash + 1)),
                      anchors.end())
                << page.filename() << " links " << target << ", a heading there is not";
        }
    }
}

} // namespace
