/*
 * Turns troff manual page source and Markdown pages into plain strings that tests can search.
 * ManualPageText and SynopsisLines both skip comment lines and pass each remaining line through
 * LineText. LineText drops a request's name and quotes, then rewrites escapes in a fixed order.
 * SynopsisLines keeps only lines under ".SH SYNOPSIS" and joins them into one entry per .br.
 * ContainsWord matches whole words, and the Markdown helpers collect link targets and heading
 * anchors.
 */
#include "DocumentText.h"

#include <cctype>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace {

bool IsNameCharacter(char character) {
    return std::isalnum(static_cast<unsigned char>(character)) != 0 || character == '-' ||
           character == '_';
}

// One line of the page's source as text: a request's name dropped, its quotes and the escapes
// read, font changes gone.
std::string LineText(std::string line) {
    // A request such as ".B \"a b\"" becomes "a b"; one with no argument, such as ".PP", becomes
    // empty.
    if (line.starts_with('.') || line.starts_with('\'')) {
        const std::size_t space = line.find(' ');
        line = space == std::string::npos ? std::string() : line.substr(space + 1);
        std::string unquoted;
        for (const char character : line)
            if (character != '"')
                unquoted += character;
        line = unquoted;
    }
    // Order matters: \(mu and \(dq come before the general two-letter rule, so they keep their own
    // text, and \e is last so the backslash it leaves is not read as another escape.
    static const std::vector<std::pair<std::regex, std::string>> escapes{
        {std::regex(R"(\\f[BIRP])"), ""},     {std::regex(R"(\\f\[[A-Z]*\])"), ""},
        {std::regex(R"(\\&)"), ""},           {std::regex(R"(\\-)"), "-"},
        {std::regex(R"(\\\(mu)"), "x"},       {std::regex(R"(\\\(dq)"), "\""},
        {std::regex(R"(\\\([a-z]{2})"), "'"}, {std::regex(R"(\\\[u[0-9A-F]{4}\])"), "..."},
        {std::regex(R"(\\e)"), "\\"},
    };
    for (const auto& [escape, text] : escapes)
        line = std::regex_replace(line, escape, text);
    return line;
}

bool IsComment(const std::string& line) {
    // Lines starting .\" or '\" are comments.
    return line.starts_with(".\\\"") || line.starts_with("'\\\"");
}

} // namespace

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string ManualPageText(const std::string& source) {
    std::istringstream lines(source);
    std::string text;
    for (std::string line; std::getline(lines, line);)
        if (!IsComment(line))
            text += LineText(line) + "\n";
    return text;
}

std::vector<std::string> SynopsisLines(const std::string& source) {
    std::istringstream lines(source);
    std::vector<std::string> synopsis;
    bool inSynopsis = false;
    std::string current;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(".SH")) {
            // Every .SH line switches sections; only exactly ".SH SYNOPSIS" switches gathering on.
            inSynopsis = line == ".SH SYNOPSIS";
            continue;
        }
        if (!inSynopsis || IsComment(line))
            continue;
        if (line == ".br") {
            // A .br with nothing gathered adds an empty entry.
            synopsis.push_back(current);
            current.clear();
            continue;
        }
        if (!current.empty())
            current += ' ';
        current += LineText(line);
    }
    // The last entry needs no closing .br.
    if (!current.empty())
        synopsis.push_back(current);
    return synopsis;
}

bool ContainsWord(std::string_view text, std::string_view word) {
    // The search resumes one past each hit: for "ab" in "xab ab" the hit at 1 follows 'x' and is
    // rejected, and the one at 4 matches.
    for (std::size_t at = text.find(word); at != std::string_view::npos;
         at = text.find(word, at + 1)) {
        const bool startsWord = at == 0 || !IsNameCharacter(text[at - 1]);
        const std::size_t end = at + word.size();
        const bool endsWord = end == text.size() || !IsNameCharacter(text[end]);
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

std::vector<std::string> MarkdownLinks(const std::string& page) {
    // The target lies between "](" and ")" with no space, so "[a](b c)" is not collected.
    static const std::regex link(R"(\]\(([^)\s]+)\))");
    std::vector<std::string> targets;
    for (auto match = std::sregex_iterator(page.begin(), page.end(), link);
         match != std::sregex_iterator(); ++match)
        targets.push_back((*match)[1]);
    return targets;
}

std::vector<std::string> MarkdownAnchors(const std::string& page) {
    std::istringstream lines(page);
    std::vector<std::string> anchors;
    bool inCode = false;
    for (std::string line; std::getline(lines, line);) {
        // Headings inside fenced code are not collected.
        if (line.starts_with("```"))
            inCode = !inCode;
        if (inCode || !line.starts_with('#'))
            continue;
        const std::size_t title = line.find_first_not_of('#');
        std::string anchor;
        // "## Save & Load" yields " Save & Load": spaces become '-', '&' is dropped, and letters
        // are lowered, giving "-save--load".
        for (const char character : line.substr(title == std::string::npos ? line.size() : title)) {
            if (std::isalnum(static_cast<unsigned char>(character)) != 0 || character == '-' ||
                character == '_')
                anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
            else if (character == ' ')
                anchor += '-';
        }
        // Only the one hyphen from the space after the hashes is removed, so the example ends as
        // "save--load".
        if (anchor.starts_with('-'))
            anchor.erase(0, 1);
        anchors.push_back(anchor);
    }
    return anchors;
}

} // namespace testsupport
