// remap run as a program over a folder of levels: the pairs by number and by name, swaps, the
// errors that stop it, --dry-run, and all or none when one file of many is damaged or cannot be
// replaced.
#include "ChildProcess.h"

#include "level/LevelFile.h"
#include "level/LevelText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using window_test::CommandResult;
using window_test::LaunchOptions;
using window_test::readWholeFile;
using window_test::writeWholeFile;
namespace fs = std::filesystem;

// Runs the program named in PELKAR_LEVEL_PROGRAM when that variable is set and not empty, else the
// build's TOOL_PATH.
std::string ToolPath() {
    const char* other = std::getenv("PELKAR_LEVEL_PROGRAM");
    return other != nullptr && *other != '\0' ? other : TOOL_PATH;
}

// A level's bytes from its first row (the rest empty), a value in braces one cell.
std::string Level(const std::string& firstRow) {
    // Counts the row's cells: each character is one, but a '{' moves at to its '}', so "44{9}" is
    // three cells and gets kColumns - 3 dots of padding.
    int cells = 0;
    for (std::size_t at = 0; at < firstRow.size(); ++at, ++cells)
        if (firstRow[at] == '{')
            at = firstRow.find('}', at);
    std::string text = firstRow + std::string(level::kColumns - cells, '.') + "\n";
    for (int row = 1; row < level::kRows; ++row)
        text += std::string(level::kColumns, '.') + "\n";
    // Goes through LevelFromText and EncodeLevel so the expected bytes are exactly a level file's
    // encoding, comparable byte for byte with what the tool writes.
    const level::LevelFileBytes bytes = level::EncodeLevel(level::LevelFromText(text));
    return std::string(bytes.begin(), bytes.end());
}

// Names types 0 to 3 floor, wall, spike and start, so the by-name pairs in the tests turn into
// those numbers; type 4 has no name.
constexpr char kProject[] = "[tiles]\n0 = \"floor\"\n1 = \"wall\"\n2 = \"spike\"\n3 = \"start\"\n";

class Remap : public testing::Test {
protected:
    // Also called by hand at the start of each table row, rewriting the project and the three
    // levels so every row starts from the same files.
    void SetUp() override {
        fs::create_directories(folder.path() / "levels");
        write("levels/pelkar.toml", kProject);
        write("levels/a.pkr", Level("11223344.."));
        write("levels/b.pkr", Level("3333"));
        write("levels/c.pkr", Level("44"));
    }
    CommandResult run(std::vector<std::string> arguments) {
        LaunchOptions options;
        options.arguments = {ToolPath(), "remap"};
        options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
        // Clears both display variables so the tool runs with no display, and runs in the
        // temporary folder so relative paths such as "levels" resolve there.
        options.environment = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
        options.workingFolder = folder.path();
        return window_test::runCommand(options, std::chrono::seconds(60));
    }
    std::string file(const std::string& name) const { return (folder.path() / name).string(); }
    void write(const std::string& name, const std::string& bytes) {
        writeWholeFile(file(name), bytes);
    }
    std::string read(const std::string& name) const { return readWholeFile(file(name)); }
    // A snapshot of all three levels, compared before and after a run to show nothing was written.
    std::map<std::string, std::string> levels() const {
        return {
            {"a", read("levels/a.pkr")}, {"b", read("levels/b.pkr")}, {"c", read("levels/c.pkr")}};
    }

    window_test::TemporaryFolder folder{"pelkar-remap-test"};
};

TEST_F(Remap, AppliesEveryPairAtOnceByNumberOrName) {
    const struct {
        std::vector<std::string> arguments;
        std::string a, b, c;
    } rows[] = {
        {{"3=4,4=3", "levels"}, "11224433..", "4444", "33"},
        {{"wall=spike", "levels"}, "22223344..", "3333", "44"},
        {{"start=4,4=start,wall=spike", "levels/a.pkr", "levels/c.pkr"},
         "22224433..",
         "3333",
         "33"},
        // A chain is not followed: 1 becomes 2, and the 2s that were there become 0.
        {{"1=2,2=0", "levels"}, "22..3344..", "3333", "44"},
        {{"2=2", "levels"}, "11223344..", "3333", "44"},
    };
    // In the third row only a.pkr and c.pkr are named, so b.pkr keeps 3333 while a's 1s, 3s and 4s
    // become 2s, 4s and 3s: 11223344 turns into 22224433.
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.arguments));
        SetUp();
        const CommandResult result = run(row.arguments);
        ASSERT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(result.output, "");
        EXPECT_TRUE(read("levels/a.pkr") == Level(row.a));
        EXPECT_TRUE(read("levels/b.pkr") == Level(row.b));
        EXPECT_TRUE(read("levels/c.pkr") == Level(row.c));
    }
}

TEST_F(Remap, DryRunCountsTheCellsOfEachFileAndWritesNothing) {
    const auto before = levels();
    // Expected counts: a.pkr's two 3s and two 4s swap and its two 1s (wall) become 0, which is 6
    // cells; b.pkr's four 3s make 4; c.pkr's two 4s make 2.
    const CommandResult result = run({"--dry-run", "3=4,4=3,wall=0", "levels"});
    ASSERT_EQ(result.status, 0) << result.errors;
    // Appending an empty part gives "levels" with the platform's trailing separator, the prefix
    // expected before each file name in the output.
    const std::string folderName = (fs::path("levels") / "").string();
    EXPECT_EQ(result.output, folderName + "a.pkr: 6 cells would change\n" + folderName +
                                 "b.pkr: 4 cells would change\n" + folderName +
                                 "c.pkr: 2 cells would change\n");
    EXPECT_TRUE(levels() == before);
}

TEST_F(Remap, StopsWithStatusTwoBeforeWritingAnything) {
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::string error;                                   // in standard error
        std::function<void(const fs::path& levels)> prepare; // then, in the levels' folder
    } rows[] = {
        {"a name [tiles] does not give", {"lava=1", "levels"}, "no tile type is named 'lava'", {}},
        {"a value above 4", {"5=1", "levels"}, "'5' is not a tile type (0 to 4)", {}},
        {"a value above 4 as TO", {"1=17", "levels"}, "'17' is not a tile type (0 to 4)", {}},
        {"a negative value", {"1=-1", "levels"}, "'-1' is not a tile type (0 to 4)", {}},
        {"no pair", {"1", "levels"}, "FROM=TO expected", {}},
        {"one type given two new types", {"1=2,1=3", "levels"}, "two new types", {}},
        {"a name without a project file",
         {"wall=2", "levels"},
         "no pelkar.toml beside it",
         [](const fs::path& levels) { fs::remove(levels / "pelkar.toml"); }},
        {"a damaged file among good ones",
         {"1=2", "levels"},
         "b.pkr: 1000 bytes, not 1056",
         [](const fs::path& levels) { writeWholeFile(levels / "b.pkr", std::string(1000, '\0')); }},
        {"a value that is not a tile type",
         {"1=2", "levels"},
         "c.pkr: row 1, column 3, cell 2: 9 is not a tile type (0 to 4)",
         [](const fs::path& levels) { writeWholeFile(levels / "c.pkr", Level("44{9}")); }},
        {"a read-only file among good ones",
         {"1=2,4=1", "levels"},
         "c.pkr: ",
         [](const fs::path& levels) {
             // Leaves c.pkr readable but not writable, so the tool can read it but cannot replace
             // it; the other two files must still stay as they were.
             fs::permissions(levels / "c.pkr", fs::perms::owner_read | fs::perms::group_read |
                                                   fs::perms::others_read);
         }},
        {"a file that is missing", {"1=2", "levels/a.pkr", "levels/none.pkr"}, "none.pkr", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        // Makes c.pkr owner read and write before prepare runs, so only the read-only row's own
        // prepare leaves it unwritable.
        fs::permissions(file("levels/c.pkr"), fs::perms::owner_read | fs::perms::owner_write);
        if (row.prepare)
            row.prepare(folder.path() / "levels");
        const auto before = levels();
        const CommandResult result = run(row.arguments);
        // Every row, from a bad argument to a damaged or unwritable file, must end with status 2
        // and the expected text somewhere in standard error.
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.errors.find(row.error), std::string::npos) << result.errors;
        EXPECT_TRUE(levels() == before) << "a file changed";
        // Names containing ".pkr-save." would be replacement files left behind; none may remain
        // after a refused run.
        for (const auto& entry : fs::directory_iterator(folder.path() / "levels"))
            EXPECT_EQ(entry.path().filename().string().find(".pkr-save."), std::string::npos)
                << "a temporary file was left: " << entry.path();
    }
}

} // namespace
