// The documentation as the tests read it: a manual page's text and synopsis with the markup
// gone, the links of a Markdown page, and whole words of a command line found in a text.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

std::string ReadText(const std::filesystem::path& path);

// The text of a manual page's source, without requests, font changes and escapes: ".B \-\-csv"
// reads "--csv", "\(mu" reads "x".
std::string ManualPageText(const std::string& source);

// The lines of the page's SYNOPSIS, each ended by .br, as ManualPageText reads them:
// "pelkar-level check [ --allow-other ] [ --rules [ =PROJECT ]] FILE ...".
std::vector<std::string> SynopsisLines(const std::string& source);

// Whether `word` stands in `text` as a whole: not as a part of a longer name, so that "-o" is
// not found in "--output", nor "check" in "checks".
bool ContainsWord(std::string_view text, std::string_view word);

// The targets of a Markdown page's links, [text](target), in their order.
std::vector<std::string> MarkdownLinks(const std::string& page);

// The anchors of a Markdown page's headings as links name them: "## Where levels live" is
// "where-levels-live".
std::vector<std::string> MarkdownAnchors(const std::string& page);

} // namespace testsupport
