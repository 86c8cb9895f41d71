#include "level/ProjectFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace level {
namespace {

using test::TemporaryFolder;

// ---- good files: what is read ----

struct GoodCase {
    // Also the generated test's name suffix, so each must be unique and made only of letters and
    // digits.
    const char* name;
    const char* text;
    // Expected `play`; the empty string when the file has none.
    const char* play;
    // Expected names by tile type number, compared whole with project.tileNames, so any extra or
    // missing entry fails.
    std::map<std::int32_t, std::string> tileNames;
    // Each rule's line and text, in order.
    std::vector<std::pair<int, std::string>> rules;
};

const GoodCase kGoodCases[] = {
    {"Empty", "", "", {}, {}},
    {"CommentsOnly", "# nothing yet\n\n", "", {}, {}},
    {"Play", "play = \"game --level {level}\"\n", "game --level {level}", {}, {}},
    {"Tiles",
     "[tiles]\n0 = \"floor\"\n1 = \"brick\"\n4 = \"exit\"\n",
     "",
     {{0, "floor"}, {1, "brick"}, {4, "exit"}},
     {}},
    {"CountByNumber",
     "[[rules]]\ncount = 3\nmin = 1\nmax = 1\n",
     "",
     {},
     {{1, "count = 3, min = 1, max = 1"}}},
    {"CountByNameOnlyMax",
     "[tiles]\n3 = \"start\"\n\n[[rules]]\n# at most one\ncount = \"start\"\nmax = 1\n",
     "",
     {{3, "start"}},
     {{4, "count = \"start\", max = 1"}}},
    {"CountInline",
     "rules = [{ count = 2, min = 0 }, { count = 1, max = 264 }]\n",
     "",
     {},
     {{1, "count = 2, min = 0"}, {1, "count = 1, max = 264"}}},
    {"Reach",
     "[tiles]\n0 = \"floor\"\n3 = \"start\"\n[[rules]]\n"
     "reach = { from = \"start\", to = 4, through = [\"floor\", 2] }\n",
     "",
     {{0, "floor"}, {3, "start"}},
     {{4, "reach = { from = \"start\", to = 4, through = [\"floor\", 2] }"}}},
    {"ReachWithoutThrough",
     "[[rules]]\nreach = { from = 3, to = 4 }\n",
     "",
     {},
     {{1, "reach = { from = 3, to = 4 }"}}},
    {"ReachAsSubTable",
     "[[rules]]\n[rules.reach]\nfrom = 3\nto = 4\nthrough = []\n",
     "",
     {},
     {{1, "reach = { from = 3, to = 4, through = [] }"}}},
    {"NameWithQuote",
     "[tiles]\n1 = 'a \"big\" brick'\n[[rules]]\ncount = 1\nmin = 2\n",
     "",
     {{1, "a \"big\" brick"}},
     {{3, "count = \"a \\\"big\\\" brick\", min = 2"}}},
    {"RulesBeforeTiles",
     "[[rules]]\ncount = \"start\"\nmin = 1\n[tiles]\n3 = \"start\"\n",
     "",
     {{3, "start"}},
     {{1, "count = \"start\", min = 1"}}},
};

// Empty fixture; it only carries the GoodCase parameter.
class GoodProjectFile : public testing::TestWithParam<GoodCase> {};

// The path is only stored, never opened. Each rule becomes a (line, text) pair so that one
// comparison checks count, order, lines and texts together.
TEST_P(GoodProjectFile, IsRead) {
    const GoodCase& c = GetParam();
    const ProjectFile project = ParseProjectFile(c.text, "game/pelkar.toml");
    EXPECT_EQ(project.path, "game/pelkar.toml");
    EXPECT_EQ(project.play, c.play);
    EXPECT_EQ(project.tileNames, c.tileNames);
    std::vector<std::pair<int, std::string>> rules;
    for (const ProjectRule& rule : project.rules)
        rules.emplace_back(rule.line, rule.text);
    EXPECT_EQ(rules, c.rules);
}

// Each case's name becomes its test's name in the output.
INSTANTIATE_TEST_SUITE_P(ProjectFile, GoodProjectFile, testing::ValuesIn(kGoodCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks resolved values, not just texts. `through` mixes the name "floor" (type 0) and the number
// 2 and keeps their order. TileName falls back to the decimal number for a type with no name, so
// type 3 gives "3".
TEST(ProjectFile, RulesHoldWhatTheySay) {
    const ProjectFile project =
        ParseProjectFile("[tiles]\n0 = \"floor\"\n[[rules]]\ncount = 3\nmin = 1\nmax = 2\n"
                         "[[rules]]\nreach = { from = 3, to = 4, through = [\"floor\", 2] }\n",
                         "pelkar.toml");
    // ASSERT stops the test here, so rules[1] is never read out of range.
    ASSERT_EQ(project.rules.size(), 2u);
    // std::get throws if the rule holds the other alternative, which fails the test.
    const auto& count = std::get<CountRule>(project.rules[0].rule);
    EXPECT_EQ(count.type, 3);
    EXPECT_EQ(count.min, 1);
    EXPECT_EQ(count.max, 2);
    const auto& reach = std::get<ReachRule>(project.rules[1].rule);
    EXPECT_EQ(reach.from, 3);
    EXPECT_EQ(reach.to, 4);
    EXPECT_EQ(reach.through, (std::vector<TileType>{0, 2}));
    EXPECT_EQ(TileName(project, 0), "floor");
    EXPECT_EQ(TileName(project, 3), "3");
}

// ---- bad files: the line and the reason ----

struct BadCase {
    // The suffix of the generated test's name.
    const char* name;
    const char* text;
    int line;
    // An empty reason accepts any non-empty reason, as used when the TOML parser itself refuses
    // the text.
    const char* reason;
};

// Tile types run from 0 to 4, so 5, 7, 9, 12 and -1 are refused with that range in the reason.
const BadCase kBadCases[] = {
    {"BadToml", "play = \"game\n", 1, ""}, // toml++'s own words
    {"BadTomlLater", "[tiles]\n1 = \"brick\"\n2 = = \"x\"\n", 3, ""},
    // Where toml++ 3.3.0 looks for whitespace beyond ASCII and has no case for the code point
    // (undefined behaviour that the sanitizer build reports, unless level/CMakeLists.txt mends it).
    {"LetterAfterTableHeader", "[tiles]\xc3\xa9\n", 1, ""},
    {"LetterAfterValue", "play = \"x\" \xef\xb7\xbb\n", 1, ""},
    {"UnknownTopKey", "play = \"x\"\nplayer = 1\n", 2, "unknown key 'player'"},
    {"UnknownRuleKey", "[[rules]]\ncount = 1\nmin = 1\nmaximum = 3\n", 4,
     "unknown key 'maximum' in a rule"},
    {"UnknownReachKey", "[[rules]]\nreach = { from = 3, to = 4, via = [0] }\n", 2,
     "unknown key 'via' in `reach`"},
    {"PlayNotString", "play = 3\n", 1, "`play` must be a string, not a whole number"},
    {"TilesNotTable", "tiles = 3\n", 1, "[tiles] must be a table, not a whole number"},
    {"TileNameNotString", "[tiles]\n1 = 2\n", 2,
     "the name of tile type 1 must be a string, not a whole number"},
    {"TileKeyNotNumber", "[tiles]\nbrick = \"brick\"\n", 2,
     "[tiles] key 'brick' is not a tile type's number"},
    {"TileKeyUnknownType", "[tiles]\n5 = \"lava\"\n", 2, "unknown tile type 5 (0 to 4)"},
    {"TileNameEmpty", "[tiles]\n1 = \"\"\n", 2, "the name of tile type 1 is empty"},
    {"TileNamesTwice", "[tiles]\n1 = \"wall\"\n2 = \"wall\"\n", 3,
     "tile types 1 and 2 have the same name \"wall\""},
    {"RulesNotList", "rules = \"all\"\n", 1,
     "`rules` must be a list of tables ([[rules]]), not a string"},
    {"RuleNotTable", "rules = [1]\n", 1, "each of `rules` must be a table, not a whole number"},
    {"CountUnknownType", "\n[[rules]]\ncount = 7\nmin = 1\n", 3, "unknown tile type 7 (0 to 4)"},
    {"CountNegativeType", "[[rules]]\ncount = -1\nmin = 1\n", 2, "unknown tile type -1 (0 to 4)"},
    {"CountUnknownName", "[tiles]\n3 = \"start\"\n[[rules]]\ncount = \"goal\"\nmin = 1\n", 4,
     "`count` \"goal\" names no tile type in [tiles]"},
    {"CountNameWithoutTiles", "[[rules]]\ncount = \"start\"\nmin = 1\n", 2,
     "`count` \"start\" names no tile type ([tiles] names none)"},
    {"CountWrongType", "[[rules]]\ncount = 1.5\nmin = 1\n", 2,
     "`count` must be a tile type (its number or its name), not a number with a fraction"},
    {"MinGreaterThanMax", "[[rules]]\ncount = 3\nmin = 2\nmax = 1\n", 1,
     "`min` (2) is greater than `max` (1)"},
    {"MinNotNumber", "[[rules]]\ncount = 3\nmin = \"one\"\n", 3,
     "`min` must be a whole number, not a string"},
    {"MaxTooLarge", "[[rules]]\ncount = 3\nmax = 265\n", 3, "`max` must be 0 to 264, not 265"},
    {"MinNegative", "[[rules]]\ncount = 3\nmin = -1\n", 3, "`min` must be 0 to 264, not -1"},
    {"CountWithoutBounds", "[[rules]]\ncount = 3\n", 1, "a count rule needs `min` or `max`"},
    {"BoundWithoutCount", "[[rules]]\nreach = { from = 3, to = 4 }\nmin = 1\n", 3,
     "`min` belongs to a count rule"},
    {"CountAndReach", "[[rules]]\ncount = 3\nmin = 1\nreach = { from = 3, to = 4 }\n", 1,
     "a rule is a `count` or a `reach`, not both"},
    {"NeitherCountNorReach", "[[rules]]\n", 1, "a rule needs `count` or `reach`"},
    {"ReachNotTable", "[[rules]]\nreach = [3, 4]\n", 2,
     "`reach` must be a table { from, to, through }, not a list"},
    {"ReachWithoutTo", "[[rules]]\nreach = { from = 3 }\n", 2, "`reach` needs `to`"},
    {"ThroughNamesNoType",
     "[tiles]\n0 = \"floor\"\n[[rules]]\nreach = { from = 3, to = 4, through = [\"flor\"] }\n", 4,
     "`through` \"flor\" names no tile type in [tiles]"},
    {"ThroughUnknownType", "[[rules]]\nreach = { from = 3, to = 4, through = [0, 9] }\n", 2,
     "unknown tile type 9 (0 to 4)"},
    {"ThroughNotList", "[[rules]]\nreach = { from = 3, to = 4, through = 0 }\n", 2,
     "`through` must be a list of tile types, not a whole number"},
    {"FromUnknownType", "[[rules]]\nreach = { from = 12, to = 4 }\n", 2,
     "unknown tile type 12 (0 to 4)"},
};

// Empty fixture; it only carries the BadCase parameter.
class BadProjectFile : public testing::TestWithParam<BadCase> {};

TEST_P(BadProjectFile, IsRefusedWithLineAndReason) {
    const BadCase& c = GetParam();
    try {
        ParseProjectFile(c.text, "game/pelkar.toml");
        // FAIL returns from the test, so it is reached only when no exception was thrown.
        FAIL() << "read without error";
    } catch (const ProjectFileError& error) {
        EXPECT_EQ(error.path(), "game/pelkar.toml");
        EXPECT_EQ(error.line(), c.line);
        // The first byte tells apart an exact reason from "any reason".
        if (*c.reason)
            EXPECT_EQ(error.reason(), c.reason);
        else
            EXPECT_FALSE(error.reason().empty());
        // what() joins the path, the line and the reason, so every message from a file can be
        // traced to its place in it.
        EXPECT_EQ(std::string(error.what()),
                  "game/pelkar.toml:" + std::to_string(c.line) + ": " + error.reason());
    }
}

INSTANTIATE_TEST_SUITE_P(ProjectFile, BadProjectFile, testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- hostile files: what messages quote of them ----

// However long a key or a name is, a message quotes its first 40 bytes and "…"; control
// characters in what it quotes are escaped; a name holding one is refused, since names go into
// one-line messages, tables and the level's text.
TEST(ProjectFile, MessagesQuoteExcerptsWithControlCharactersEscaped) {
    // The 3 KB and 500 KB keys must give the same excerpt, so the cut depends on neither length.
    const std::string key(3000, 'k'), longKey(500'000, 'k'), name(3000, 'n');
    // 40 bytes, then U+2026 as its UTF-8 bytes.
    const std::string keyExcerpt = std::string(40, 'k') + "\u2026";
    const std::string nameExcerpt = std::string(40, 'n') + "\u2026";
    // The file's path varies by case too, since it is also quoted and must be escaped.
    const struct {
        const char* name;
        std::string text;
        std::string path;
        // For a case meant to be read, the code below checks what was kept.
        std::string what; // "" when the file is read
    } cases[] = {
        {"unknown key of 3 KB", key + " = 1\n", "game/pelkar.toml",
         "game/pelkar.toml:1: unknown key '" + keyExcerpt + "'"},
        {"unknown key of 500 KB", longKey + " = 1\n", "game/pelkar.toml",
         "game/pelkar.toml:1: unknown key '" + keyExcerpt + "'"},
        {"unknown key in a rule", "[[rules]]\n" + key + " = 1\n", "game/pelkar.toml",
         "game/pelkar.toml:2: unknown key '" + keyExcerpt + "' in a rule"},
        {"unknown key in reach", "[[rules]]\nreach = { " + key + " = 1 }\n", "game/pelkar.toml",
         "game/pelkar.toml:2: unknown key '" + keyExcerpt + "' in `reach`"},
        {"tiles key", "[tiles]\n" + key + " = \"x\"\n", "game/pelkar.toml",
         "game/pelkar.toml:2: [tiles] key '" + keyExcerpt + "' is not a tile type's number"},
        {"the parser's quote", "[" + key + "]\n[" + key + "]\n", "game/pelkar.toml",
         // toml++ keeps its message to a buffer of its own, which the key's end does not reach
         "game/pelkar.toml:2: Error while parsing table header: cannot redefine existing table '" +
             keyExcerpt},
        {"name given twice", "[tiles]\n1 = \"" + name + "\"\n2 = \"" + name + "\"\n",
         "game/pelkar.toml",
         "game/pelkar.toml:3: tile types 1 and 2 have the same name \"" + nameExcerpt + "\""},
        {"name of no type", "[[rules]]\ncount = \"" + name + "\"\nmin = 1\n", "game/pelkar.toml",
         "game/pelkar.toml:2: `count` \"" + nameExcerpt +
             "\" names no tile type ([tiles] names "
             "none)"},
        {"key with escape codes", "\"\\u001b[2J\\n\" = 1\n", "game/pelkar.toml",
         "game/pelkar.toml:1: unknown key '\\x1b[2J\\n'"},
        {"name with a line break", "[tiles]\n1 = \"a\\nb\"\n", "game/pelkar.toml",
         "game/pelkar.toml:2: the name of tile type 1, \"a\\nb\", holds a control character "
         "(\\n)"},
        {"name with an escape", "[tiles]\n3 = \"\\u001b[2Jstart\"\n", "game/pelkar.toml",
         "game/pelkar.toml:2: the name of tile type 3, \"\\x1b[2Jstart\", holds a control "
         "character (\\x1b)"},
        {"name with a C1 control", "[tiles]\n3 = \"st\\u009bart\"\n", "game/pelkar.toml",
         "game/pelkar.toml:2: the name of tile type 3, \"st\\xc2\\x9bart\", holds a control "
         "character (\\xc2\\x9b)"},
        {"file name with a line break and escape codes", "play = 1\n", "ga\nme\x1b[2J/pelkar.toml",
         "ga\\nme\\x1b[2J/pelkar.toml:1: `play` must be a string, not a whole number"},
        {"a long name kept, quoted short in its rule",
         "[tiles]\n3 = \"" + name + "\"\n[[rules]]\ncount = \"" + name + "\"\nmin = 1\n",
         "game/pelkar.toml", ""},
    };
    // The cases share one test, so SCOPED_TRACE labels any failure with its case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Only the last case reaches the lines after this call; each other case must throw.
            const ProjectFile project = ParseProjectFile(c.text, c.path);
            EXPECT_EQ(c.what, "") << "read without error";
            // The full 3000-byte name is kept; only messages and rule texts shorten it.
            EXPECT_EQ(TileName(project, 3), name);
            ASSERT_EQ(project.rules.size(), 1u);
            // The rule's text quotes the 40-byte excerpt, not the whole name.
            EXPECT_EQ(project.rules[0].text, "count = \"" + nameExcerpt + "\", min = 1");
        } catch (const ProjectFileError& error) {
            // Only ProjectFileError is caught, so any other exception fails the test. A C1 control
            // is escaped byte by byte as its UTF-8 encoding, and an escape code such as \x1b is
            // shown rather than sent to a terminal.
            EXPECT_EQ(std::string(error.what()), c.what);
        }
    }
}

// ---- the file in a folder ----

void Write(const std::filesystem::path& path, const std::string& text) {
    // The unnamed stream is closed at the end of this statement, so the bytes are on disk before
    // any read. Binary mode keeps "\n" from being translated.
    std::ofstream(path, std::ios::binary) << text;
}

// A folder without the file is not an error: the result is an empty optional.
TEST(ProjectFile, FolderWithoutOneHasNone) {
    TemporaryFolder folder;
    EXPECT_FALSE(ReadProjectFile(folder.path()).has_value());
}

// The stored path is the folder joined with kProjectFileName.
TEST(ProjectFile, IsReadFromItsFolder) {
    TemporaryFolder folder;
    Write(folder.path() / kProjectFileName, "play = \"run {level}\"\n[tiles]\n2 = \"gem\"\n");
    const std::optional<ProjectFile> project = ReadProjectFile(folder.path());
    ASSERT_TRUE(project.has_value());
    EXPECT_EQ(project->path, folder.path() / kProjectFileName);
    EXPECT_EQ(project->play, "run {level}");
    EXPECT_EQ(TileName(*project, 2), "gem");
}

// Files that are refused as a whole, with no line.
TEST(ProjectFile, FilesThatCannotBeReadHaveNoLine) {
    // Every case reuses this one path.
    TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / kProjectFileName;
    struct Case {
        const char* name;
        // Creates the entry that must be refused at this path.
        std::function<void()> make;
        const char* reason;
    };
    // The size limit is checked before parsing, so a file of valid text is still refused.
    const Case cases[] = {
        {"a folder of that name", [&] { std::filesystem::create_directory(file); },
         "a folder, not a file"},
        // Ten megabytes of a valid comment: refused by size, never parsed.
        {"a file too large", [&] { Write(file, "#" + std::string(10 * 1024 * 1024, 'x') + "\n"); },
         "too large (more than 1048576 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case made, whether a file or a folder.
        std::filesystem::remove_all(file);
        c.make();
        try {
            ReadProjectFile(folder.path());
            ADD_FAILURE() << "read without error";
        } catch (const ProjectFileError& error) {
            EXPECT_EQ(error.line(), 0);
            EXPECT_EQ(error.reason(), c.reason);
            EXPECT_EQ(std::string(error.what()), file.string() + ": " + c.reason);
        }
    }
    // Just at the limit is read.
    std::filesystem::remove_all(file);
    // Exactly kProjectFileLimit bytes must be read, so only larger files are refused. The first
    // byte '#' and the last byte '\n' make the whole file one valid comment line.
    std::string atTheLimit(kProjectFileLimit, 'x');
    atTheLimit.front() = '#';
    atTheLimit.back() = '\n';
    Write(file, atTheLimit);
    EXPECT_TRUE(ReadProjectFile(folder.path()).has_value());
}

// ReadProjectFileAt takes a named file and returns a ProjectFile, not an optional. A missing file
// is an error here rather than "no project file".
TEST(ProjectFile, NamedFileMustExist) {
    TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "other.toml";
    try {
        ReadProjectFileAt(file);
        FAIL() << "read without error";
    } catch (const ProjectFileError& error) {
        // This message has no line either: "path: File not found".
        EXPECT_EQ(std::string(error.what()), file.string() + ": File not found");
    }
    Write(file, "[tiles]\n1 = \"brick\"\n");
    // The same path is read once the file exists, so the earlier refusal was about existence
    // alone.
    EXPECT_EQ(ReadProjectFileAt(file).tileNames.at(1), "brick");
}

} // namespace
} // namespace level
