// The level tool's merge of three levels, its conflict file and resolve, and diff --png, run as
// programs; then the whole of it under real git: git-setup, merge, rebase and cherry-pick with
// the driver, the textconv in diff, log and show, difftool and sheet --changed.
#include "ChildProcess.h"
#include "PngPicture.h"
#include "RgbImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using window_test::CommandResult;
using window_test::LaunchOptions;
using window_test::readWholeFile;
using window_test::RgbImage;
using window_test::writeWholeFile;
namespace fs = std::filesystem;

// The program built here, or the Windows build that PELKAR_LEVEL_PROGRAM names (see ToolTest).
std::string ToolPath() {
    // A set, non-empty PELKAR_LEVEL_PROGRAM wins over the TOOL_PATH the build defines; an empty
    // value is ignored.
    const char* other = std::getenv("PELKAR_LEVEL_PROGRAM");
    return other != nullptr && *other != '\0' ? other : TOOL_PATH;
}
// The path is read once, when the test program starts, and every run() and PATH entry uses it.
const std::string kTool = ToolPath();

using Cells = std::map<int, std::int32_t>;

// The level file's bytes of a level whose other cells are 0.
std::string LevelFile(const Cells& cells) {
    // There are 264 cells of 4 bytes each, least significant byte first, which gives 1056 bytes.
    // For example 2 becomes 02 00 00 00, and -1 becomes ff ff ff ff by way of the unsigned cast. A
    // cell missing from the map is 0.
    std::string bytes;
    for (int cell = 0; cell < 264; ++cell) {
        const auto found = cells.find(cell);
        const auto value = static_cast<std::uint32_t>(found == cells.end() ? 0 : found->second);
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((value >> shift) & 0xff);
    }
    return bytes;
}

std::vector<std::string> Lines(const std::string& text) {
    // std::getline splits on '\n' and yields no empty line after a final newline; a '\r' would
    // stay on its line.
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// The lines of a conflict file that are not comments.
std::vector<std::string> ConflictLines(const std::string& text) {
    // Only lines that start with '#' are dropped, so a trailing "  # names" note on a conflict
    // line stays part of that line.
    std::vector<std::string> lines;
    for (const std::string& line : Lines(text))
        if (!line.starts_with("#"))
            lines.push_back(line);
    return lines;
}

// Every file under the folder with its bytes.
std::map<std::string, std::string> Files(const fs::path& folder) {
    // The keys are full path strings of regular files only. Comparing two snapshots therefore
    // shows any file that was written, changed or created, but not a new empty folder.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().string()] = readWholeFile(entry.path());
    return files;
}

// Each test gets its own temporary folder. run() starts the tool with the folder as its working
// folder, so relative names in the arguments resolve inside it.
class ToolMerge : public testing::Test {
protected:
    // The tool's own path comes first in the argument list, followed by the test's arguments.
    CommandResult run(std::vector<std::string> arguments) {
        LaunchOptions options;
        options.arguments = {kTool};
        options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
        options.environment = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
        options.workingFolder = folder.path();
        return window_test::runCommand(options);
    }
    // The name may contain subfolders, such as "levels/pelkar.toml", joined onto the folder path.
    std::string file(const std::string& name) const { return folder / name; }
    void write(const std::string& name, const std::string& bytes) {
        writeWholeFile(file(name), bytes);
    }
    std::string read(const std::string& name) const { return readWholeFile(file(name)); }

    // Every file the tests write and read lives under this folder.
    window_test::TemporaryFolder folder{"pelkar-merge-test"};
};

// Every way a cell can change on the two sides, git's way round: the result goes into OURS.
TEST_F(ToolMerge, MergesCellByCellAndListsTheConflicts) {
    // Each case gives the three inputs as sparse cell maps, the level expected in ours.pkr and the
    // conflict lines in order. A conflict line names row cell / 24 + 1 and column cell % 24 + 1;
    // for example cell 30 is row 2, column 7, and cell 263 is row 11, column 24.
    const struct {
        const char* name;
        Cells base, ours, theirs;
        Cells merged;
        std::vector<std::string> conflicts;
    } cases[] = {
        {"nothing changed", {{0, 1}}, {{0, 1}}, {{0, 1}}, {{0, 1}}, {}},
        {"ours only", {{0, 1}}, {{0, 1}, {3, 2}}, {{0, 1}}, {{0, 1}, {3, 2}}, {}},
        {"theirs only", {{0, 1}}, {{0, 1}}, {{0, 4}, {3, 2}}, {{0, 4}, {3, 2}}, {}},
        {"each side its own cells",
         {{0, 1}, {100, 3}},
         {{0, 1}, {100, 3}, {5, 2}},
         {{100, 3}, {200, 4}},
         {{5, 2}, {100, 3}, {200, 4}},
         {}},
        {"both changed alike", {{7, 1}}, {{7, 3}}, {{7, 3}}, {{7, 3}}, {}},
        {"both changed differently",
         {{7, 1}},
         {{7, 2}},
         {{7, 3}},
         {{7, 2}},
         {"row 1, column 8, cell 7: base 1, ours 2, theirs 3"}},
        {"one side emptied the cell the other changed",
         {{30, 1}},
         {},
         {{30, 4}},
         {},
         {"row 2, column 7, cell 30: base 1, ours 0, theirs 4"}},
        {"values outside 0 to 4 on one side",
         {{10, 9}},
         {{10, 9}, {11, -1}},
         {{10, INT_MIN}},
         {{10, INT_MIN}, {11, -1}},
         {}},
        {"values outside 0 to 4 alike",
         {},
         {{263, INT_MAX}},
         {{263, INT_MAX}},
         {{263, INT_MAX}},
         {}},
        {"values outside 0 to 4 differently",
         {{263, -1}},
         {{263, INT_MAX}},
         {{263, INT_MIN}},
         {{263, INT_MAX}},
         {"row 11, column 24, cell 263: base -1, ours 2147483647, theirs -2147483648"}},
        {"conflicts among merged cells",
         {{0, 1}, {1, 1}, {2, 1}, {240, 7}},
         {{0, 2}, {1, 2}, {2, 1}, {50, 3}, {240, 8}},
         {{0, 3}, {1, 2}, {2, 4}, {60, 9}, {240, 0}},
         {{0, 2}, {1, 2}, {2, 4}, {50, 3}, {60, 9}, {240, 8}},
         {"row 1, column 1, cell 0: base 1, ours 2, theirs 3",
          "row 11, column 1, cell 240: base 7, ours 8, theirs 0"}},
    };
    // In "conflicts among merged cells" cell 1 changed alike and cell 2 only in theirs, so both
    // merge. Cells 0 and 240 changed differently, so ours' 2 and 8 are held and both cells are
    // listed in cell order.
    for (const auto& merge : cases) {
        SCOPED_TRACE(merge.name);
        write("base.pkr", LevelFile(merge.base));
        write("ours.pkr", LevelFile(merge.ours));
        write("theirs.pkr", LevelFile(merge.theirs));
        // A list left by an earlier case is removed first, so the exists checks reflect this case
        // alone.
        fs::remove(file("ours.pkr.conflicts"));
        const CommandResult result = run({"merge", "base.pkr", "ours.pkr", "theirs.pkr"});
        EXPECT_EQ(result.output, "");
        // With three operands the merged level goes into ours.pkr, while base and theirs stay byte
        // for byte as written.
        EXPECT_TRUE(read("ours.pkr") == LevelFile(merge.merged)) << "the merged cells";
        EXPECT_TRUE(read("base.pkr") == LevelFile(merge.base));
        EXPECT_TRUE(read("theirs.pkr") == LevelFile(merge.theirs));
        if (merge.conflicts.empty()) {
            EXPECT_EQ(result.status, 0) << result.errors;
            EXPECT_EQ(result.errors, "");
            EXPECT_FALSE(fs::exists(file("ours.pkr.conflicts")));
            continue;
        }
        // Status 1 marks a merge that still has conflicts. Stderr carries each conflict line and
        // then one summary line.
        EXPECT_EQ(result.status, 1);
        std::vector<std::string> expected = merge.conflicts;
        const std::size_t count = merge.conflicts.size();
        // The count picks the noun: 1 gives "cell" and 2 gives "cells".
        expected.push_back("pelkar-level: ours.pkr: " + std::to_string(count) +
                           " conflicting cell" + (count == 1 ? "" : "s") +
                           ", holding ours; listed in ours.pkr.conflicts; take a side with "
                           "'pelkar-level resolve ours.pkr --take ours|theirs'");
        EXPECT_EQ(Lines(result.errors), expected);
        ASSERT_TRUE(fs::exists(file("ours.pkr.conflicts")));
        // Once its comment lines are dropped, the conflict file holds the same lines that stderr
        // listed.
        EXPECT_EQ(ConflictLines(read("ours.pkr.conflicts")), merge.conflicts);
    }
}

// A file that is not a level, as any of the three: refused with the reason, status 2, and every
// file as it was.
TEST_F(ToolMerge, DamagedInputsAreRefusedAndNothingIsWritten) {
    // The 1056 in the messages is 264 * 4 bytes. "abc" is 3 bytes, the level plus "x" is 1057, and
    // the text is 12.
    const std::string level = LevelFile({{0, 1}});
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string errors;
    } cases[] = {
        {"short base",
         {"short.pkr", "ours.pkr", "theirs.pkr"},
         "pelkar-level: short.pkr: 3 bytes, not 1056\n"},
        {"long theirs",
         {"base.pkr", "ours.pkr", "long.pkr"},
         "pelkar-level: long.pkr: 1057 bytes, not 1056\n"},
        {"empty ours",
         {"base.pkr", "empty.pkr", "theirs.pkr"},
         "pelkar-level: empty.pkr: 0 bytes, not 1056\n"},
        {"text for ours",
         {"base.pkr", "text.pkr", "theirs.pkr"},
         "pelkar-level: text.pkr: 12 bytes, not 1056\n"},
        {"missing base",
         {"missing.pkr", "ours.pkr", "theirs.pkr"},
         "pelkar-level: missing.pkr: File not found\n"},
        {"too large", {"base.pkr", "ours.pkr", "huge.pkr"}, "pelkar-level: huge.pkr: too large\n"},
        {"two operands",
         {"base.pkr", "ours.pkr"},
         "pelkar-level: missing level file operands: BASE OURS THEIRS\n"
         "Try 'pelkar-level --help' for more information.\n"},
        {"output over base",
         {"base.pkr", "ours.pkr", "theirs.pkr", "-o", "base.pkr"},
         "pelkar-level: base.pkr: is also an input; write the output elsewhere\n"},
        {"output over theirs",
         {"base.pkr", "ours.pkr", "theirs.pkr", "--output=./theirs.pkr"},
         "pelkar-level: ./theirs.pkr: is also an input; write the output elsewhere\n"},
    };
    write("base.pkr", level);
    write("ours.pkr", LevelFile({{0, 1}, {1, 2}}));
    write("theirs.pkr", LevelFile({{0, 3}}));
    write("short.pkr", "abc");
    write("long.pkr", level + "x");
    write("empty.pkr", "");
    write("text.pkr", "1...\n....\n..");
    // 64 * 1024 + 1 bytes is reported as "too large" instead of with a byte count.
    write("huge.pkr", std::string(64 * 1024 + 1, '\0'));
    // A snapshot taken before the runs lets each case show that no file was written, including no
    // .conflicts list.
    const auto before = Files(folder.path());
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.name);
        std::vector<std::string> arguments{"merge"};
        arguments.insert(arguments.end(), refused.arguments.begin(), refused.arguments.end());
        const CommandResult result = run(arguments);
        // Status 2 marks refused input or arguments, as opposed to the 1 that marks conflicts.
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.errors, refused.errors);
        EXPECT_EQ(result.output, "");
        EXPECT_TRUE(Files(folder.path()) == before) << "a file was written";
    }
}

// -o names another file (OURS stays), or OURS itself, as git's driver line writes into %A;
// --path names the level git's temporary files stand for: its conflict file and its project's
// names of the types. A clean merge of the level removes the list an earlier one left.
TEST_F(ToolMerge, OutputsConflictFileBesideTheLevelAndTheTypesNames) {
    // Cell 0 changed on both sides, to 3 and 4, so it conflicts and ours' 3 is held. Cell 1 comes
    // only from ours and cell 2 only from theirs, so the merged level is {0: 3, 1: 4, 2: 1}.
    write("base.pkr", LevelFile({{0, 1}}));
    write("ours.pkr", LevelFile({{0, 3}, {1, 4}}));
    write("theirs.pkr", LevelFile({{0, 4}, {2, 1}}));
    const std::string ours = read("ours.pkr");
    const std::string merged = LevelFile({{0, 3}, {1, 4}, {2, 1}});

    // With -o another file, the merge and its list are written there, as out.pkr and
    // out.pkr.conflicts, and ours.pkr keeps its bytes.
    const CommandResult elsewhere =
        run({"merge", "base.pkr", "ours.pkr", "theirs.pkr", "-o", "out.pkr"});
    EXPECT_EQ(elsewhere.status, 1);
    EXPECT_TRUE(read("out.pkr") == merged);
    EXPECT_TRUE(read("ours.pkr") == ours);
    EXPECT_TRUE(fs::exists(file("out.pkr.conflicts")));
    EXPECT_FALSE(fs::exists(file("ours.pkr.conflicts")));

    // Unlike base or theirs, OURS itself is accepted as the -o target.
    const CommandResult intoOurs =
        run({"merge", "base.pkr", "ours.pkr", "theirs.pkr", "-o", "ours.pkr"});
    EXPECT_EQ(intoOurs.status, 1);
    EXPECT_TRUE(read("ours.pkr") == merged);

    // As git runs it: temporary files at the top of the work tree, the level in a folder with
    // the game's project file.
    fs::create_directories(file("levels"));
    // The project file beside the level names tiles 0, 1, 3 and 4. Tile 2 and the values outside 0
    // to 4 have no names, so they print as numbers.
    write("levels/pelkar.toml",
          "[tiles]\n0 = \"floor\"\n1 = \"wall\"\n3 = \"start\"\n4 = \"exit\"\n");
    write(".merge_file_o", LevelFile({{0, 1}, {9, 9}}));
    write(".merge_file_a", LevelFile({{0, 3}, {9, 2}}));
    write(".merge_file_b", LevelFile({{0, 4}, {9, -5}}));
    // --path supplies the name used in the messages and the place of the list, levels/one
    // level.pkr.conflicts. The temporary files supply the cells, and the names come from the
    // levels folder's project file.
    const CommandResult driver = run({"merge", ".merge_file_o", ".merge_file_a", ".merge_file_b",
                                      "--path", "levels/one level.pkr"});
    EXPECT_EQ(driver.status, 1);
    // On stderr the conflict line uses the names where there are any: base 1, ours 3 and theirs 4
    // become wall, start and exit.
    EXPECT_EQ(Lines(driver.errors),
              (std::vector<std::string>{
                  "row 1, column 1, cell 0: base wall, ours start, theirs exit",
                  "row 1, column 10, cell 9: base 9, ours 2, theirs -5",
                  "pelkar-level: levels/one level.pkr: 2 conflicting cells, holding ours; listed "
                  "in levels/one level.pkr.conflicts; take a side with 'pelkar-level resolve "
                  "levels/one level.pkr --take ours|theirs'"}));
    // The merged cells go into the %A file, .merge_file_a, with ours' 3 and 2 held in the
    // conflicting cells 0 and 9.
    EXPECT_TRUE(read(".merge_file_a") == LevelFile({{0, 3}, {9, 2}}));
    EXPECT_FALSE(fs::exists(file(".merge_file_a.conflicts")));
    // The list keeps the numbers, so resolve can read them, and adds the names after "  #".
    const std::string list = read("levels/one level.pkr.conflicts");
    EXPECT_EQ(ConflictLines(list), (std::vector<std::string>{
                                       "row 1, column 1, cell 0: base 1, ours 3, theirs 4  # wall, "
                                       "start, exit",
                                       "row 1, column 10, cell 9: base 9, ours 2, theirs -5  # 9, "
                                       "2, -5"}));

    // Theirs now differs from base only in cell 100, so this merge is clean. The same --path is
    // given this time in its "=" form.
    write(".merge_file_b", LevelFile({{0, 1}, {9, 9}, {100, 4}}));
    const CommandResult clean = run({"merge", ".merge_file_o", ".merge_file_a", ".merge_file_b",
                                     "--path=levels/one level.pkr"});
    EXPECT_EQ(clean.status, 0);
    // The list of the earlier merge at that path is removed, and the removal is reported on
    // stderr, even though the status is 0.
    EXPECT_EQ(clean.errors,
              "pelkar-level: levels/one level.pkr.conflicts of an earlier merge removed\n");
    EXPECT_FALSE(fs::exists(file("levels/one level.pkr.conflicts")));
    EXPECT_TRUE(read(".merge_file_a") == LevelFile({{0, 3}, {9, 2}, {100, 4}}));

    // An output of "-" sends the merged level's bytes to stdout.
    const CommandResult out =
        run({"merge", ".merge_file_o", ".merge_file_a", ".merge_file_b", "-o", "-"});
    EXPECT_EQ(out.status, 0);
    EXPECT_TRUE(out.output == LevelFile({{0, 3}, {9, 2}, {100, 4}}));
}

// resolve takes a side in the cells named, or in all left; check refuses the level while any
// conflict is left; what it cannot apply it refuses, changing nothing.
TEST_F(ToolMerge, ResolveTakesASidePerCellOrForAllAndCheckRefusesUntilThen) {
    // Cells 0, 5 and 263 conflict. Cell 100 comes only from ours and cell 101 only from theirs, so
    // both of them merge.
    write("base.pkr", LevelFile({{0, 1}, {5, 1}, {263, 9}}));
    write("level.pkr", LevelFile({{0, 2}, {5, 2}, {263, 8}, {100, 4}}));
    write("theirs.pkr", LevelFile({{0, 3}, {5, 3}, {263, -1}, {101, 4}}));
    ASSERT_EQ(run({"merge", "base.pkr", "level.pkr", "theirs.pkr"}).status, 1);

    // With the conflict list present, check fails with status 1 and reports on stdout. Cell 263
    // holds 8, a value outside 0 to 4.
    const CommandResult refused = run({"check", "--allow-other", "level.pkr"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.output, "level.pkr: merge conflicts not resolved, listed in "
                              "level.pkr.conflicts ('pelkar-level resolve level.pkr --take "
                              "ours|theirs')\n");

    // The mistakes below must each exit with status 2 and leave every file as this snapshot has
    // it.
    const auto before = Files(folder.path());
    const struct {
        std::vector<std::string> arguments;
        std::string errors;
    } mistakes[] = {
        {{"level.pkr"}, "missing --take ours|theirs"},
        {{"level.pkr", "--take", "mine"}, "invalid side 'mine' (ours or theirs)"},
        {{"level.pkr", "--take", "ours", "--cell", "264"}, "invalid cell '264' (0 to 263)"},
        {{"level.pkr", "--take", "ours", "--cell=x"}, "invalid cell 'x' (0 to 263)"},
        {{"level.pkr", "--take", "ours", "--cell", "1"},
         "level.pkr.conflicts: cell 1 is not in conflict"},
        {{"base.pkr", "--take", "ours"},
         "base.pkr: no merge conflicts to resolve (no base.pkr.conflicts)"},
    };
    for (const auto& mistake : mistakes) {
        SCOPED_TRACE(testing::PrintToString(mistake.arguments));
        std::vector<std::string> arguments{"resolve"};
        arguments.insert(arguments.end(), mistake.arguments.begin(), mistake.arguments.end());
        const CommandResult result = run(arguments);
        EXPECT_EQ(result.status, 2);
        // Only the first line is compared, since more may follow it.
        EXPECT_TRUE(result.errors.starts_with("pelkar-level: " + mistake.errors + "\n"))
            << result.errors;
        EXPECT_TRUE(Files(folder.path()) == before);
    }

    // --cell may be repeated, in both the spaced and the "=" form. Theirs' 3 and -1 go into cells
    // 5 and 263, and cell 0 stays listed.
    const CommandResult some =
        run({"resolve", "level.pkr", "--take", "theirs", "--cell", "5", "--cell=263"});
    EXPECT_EQ(some.status, 0) << some.errors;
    EXPECT_EQ(some.output, "level.pkr: theirs taken in 2 cells; 1 left in level.pkr.conflicts\n");
    EXPECT_TRUE(read("level.pkr") == LevelFile({{0, 2}, {5, 3}, {263, -1}, {100, 4}, {101, 4}}));
    EXPECT_EQ(ConflictLines(read("level.pkr.conflicts")),
              std::vector<std::string>{"row 1, column 1, cell 0: base 1, ours 2, theirs 3"});
    // A single listed conflict is enough for check to keep failing.
    EXPECT_EQ(run({"check", "level.pkr"}).status, 1);

    // Without --cell, every cell still listed is resolved. Taking ours leaves cell 0 at 2, so the
    // level's bytes stay the same, and only the list is removed.
    const CommandResult rest = run({"resolve", "level.pkr", "--take", "ours"});
    EXPECT_EQ(rest.status, 0) << rest.errors;
    EXPECT_EQ(rest.output,
              "level.pkr: ours taken in 1 cell; no conflicts left, level.pkr.conflicts removed\n");
    EXPECT_FALSE(fs::exists(file("level.pkr.conflicts")));
    EXPECT_TRUE(read("level.pkr") == LevelFile({{0, 2}, {5, 3}, {263, -1}, {100, 4}, {101, 4}}));
    // With no list left, check passes; --allow-other covers the -1 and 8 still in the level.
    const CommandResult good = run({"check", "--allow-other", "level.pkr"});
    EXPECT_EQ(good.status, 0) << good.output;

    // A list damaged by hand is refused with its line.
    write("level.pkr.conflicts", "# list\nrow 1, column 2, cell 0: base 1, ours 2, theirs 3\n");
    const CommandResult damaged = run({"resolve", "level.pkr", "--take", "ours"});
    EXPECT_EQ(damaged.status, 2);
    EXPECT_EQ(damaged.errors, "pelkar-level: level.pkr.conflicts:2: row, column and cell do not "
                              "name the same cell\n");
}

// diff --png: A and B as render draws them side by side, 8 pixels from the edges and apart; the
// cells that differ framed by the one-pixel ring around their picture (cut by the area's edge in
// the last column and row), on both; every other pixel of both pictures is render's.
TEST_F(ToolMerge, DiffPngFramesTheChangedCellsOverRendersPictures) {
    // The cells that differ are 0 (1 to 2), 40 (3 to 4), 41 (3 to 0), 150 (9 to -1), 240 (0 to 1)
    // and 263 (4 to 0). Cell 1 holds 2 on both sides.
    const Cells a{{0, 1}, {1, 2}, {40, 3}, {41, 3}, {150, 9}, {263, 4}};
    const Cells b{{0, 2}, {1, 2}, {40, 4}, {41, 0}, {150, -1}, {263, 0}, {240, 1}};
    const std::set<int> changed{0, 40, 41, 150, 240, 263};
    write("a.pkr", LevelFile(a));
    write("b.pkr", LevelFile(b));
    ASSERT_EQ(run({"render", "a.pkr", "-o", "a.png"}).status, 0);
    ASSERT_EQ(run({"render", "b.pkr", "-o", "b.png"}).status, 0);
    const CommandResult diff = run({"diff", "a.pkr", "b.pkr", "--png", "diff.png"});
    EXPECT_EQ(diff.status, 1) << diff.errors;
    EXPECT_EQ(diff.output, "");
    const RgbImage picture = tool_test::readPng(file("diff.png"));
    const RgbImage renders[] = {tool_test::readPng(file("a.png")),
                                tool_test::readPng(file("b.png"))};
    // The two 780-pixel-wide pictures sit between three 8-pixel margins, 1584 pixels in all. The
    // height is above 8 + 260 + 8 because the labels lie beneath.
    ASSERT_EQ(picture.width(), 8 + 780 + 8 + 780 + 8);
    ASSERT_GT(picture.height(), 8 + 260 + 8);

    std::set<std::pair<int, int>> frame;
    for (const int cell : changed) {
        // A cell's picture starts at (16 + 32 * column, 11 + 23 * row), and its ring is one pixel
        // outside it. For cell 0 that gives left 15, top 10, right 47 and bottom 33. Cell 263,
        // column 23 and row 10, gives left 751 and top 240, with right and bottom clamped to 779
        // and 259.
        const int left = 16 + 32 * (cell % 24) - 1, top = 11 + 23 * (cell / 24) - 1;
        const int right = std::min(left + 32, 779), bottom = std::min(top + 23, 259);
        for (int x = left; x <= right; ++x)
            frame.insert({x, top}), frame.insert({x, bottom});
        for (int y = top; y <= bottom; ++y)
            frame.insert({left, y}), frame.insert({right, y});
    }
    EXPECT_TRUE(frame.contains({15, 10})) << "cell 0's ring starts at the area's (15, 10)";
    EXPECT_TRUE(frame.contains({779, 250}) && frame.contains({760, 259}))
        << "cell 263's right and bottom sides are cut to the area's last column and row";
    const window_test::Rgb magenta{255, 0, 255};
    // Picture A starts at x 8 and picture B at x 8 + 788 = 796, both at y 8.
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == 0 ? "A" : "B");
        const int left = 8 + side * (780 + 8), top = 8;
        int wrongFrame = 0, wrongPicture = 0;
        // Every pixel of the 780 by 260 area is checked. A ring pixel must be magenta, and any
        // other pixel must equal the same pixel of that side's render.
        for (int y = 0; y < 260; ++y)
            for (int x = 0; x < 780; ++x) {
                const window_test::Rgb got = picture.at(left + x, top + y);
                if (frame.contains({x, y}))
                    wrongFrame += !(got == magenta);
                else
                    wrongPicture += !(got == renders[side].at(x, y));
            }
        EXPECT_EQ(wrongFrame, 0);
        EXPECT_EQ(wrongPicture, 0);
        // The pixel just left of each picture is margin grey.
        EXPECT_EQ(picture.at(left - 1, top), (window_test::Rgb{120, 120, 120})) << "the margin";
    }

    write("same.pkr", LevelFile(a));
    // Equal levels give status 0, where the changed pair above gave 1.
    EXPECT_EQ(run({"diff", "a.pkr", "same.pkr", "--png", "same.png"}).status, 0);
    // A --png output that names an input is refused, and a.pkr keeps its bytes.
    EXPECT_EQ(run({"diff", "a.pkr", "b.pkr", "--png", "a.pkr"}).errors,
              "pelkar-level: a.pkr: is also an input; write the output elsewhere\n");
    EXPECT_TRUE(read("a.pkr") == LevelFile(a));
}

// The label beneath B counts the changed cells, drawn as sheet draws its labels: the picture is
// the sheet of A and of a copy of B named like that label, but for the frames. (A name with ':'
// is a POSIX one.)
TEST_F(ToolMerge, DiffPngLabelsAsTheSheetDoes) {
    // Names containing ':' cannot be created for the Windows build that this variable selects.
    if (std::getenv("PELKAR_LEVEL_PROGRAM") != nullptr)
        GTEST_SKIP() << "file names with ':' are POSIX names";
    const Cells a{{0, 1}, {40, 3}, {41, 3}};
    // B differs from A in cells 40, 41 and 42, which makes "3 cells". C differs only in cell 42,
    // which makes "1 cell", in the singular.
    const Cells b{{0, 1}, {40, 4}, {41, 4}, {42, 2}};
    write("a.pkr", LevelFile(a));
    write("b.pkr", LevelFile(b));
    // The copies are named exactly like the expected labels, so the sheet draws the very text the
    // diff should draw beneath B.
    write("b.pkr: 3 cells changed", LevelFile(b));
    write("c.pkr", LevelFile({{0, 1}, {40, 3}, {41, 3}, {42, 4}}));
    write("c.pkr: 1 cell changed", LevelFile({{0, 1}, {40, 3}, {41, 3}, {42, 4}}));
    const struct {
        std::string b;
        std::string label;
    } cases[] = {{"b.pkr", "b.pkr: 3 cells changed"}, {"c.pkr", "c.pkr: 1 cell changed"}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        ASSERT_EQ(run({"diff", "a.pkr", each.b, "--png", "diff.png"}).status, 1);
        ASSERT_EQ(run({"sheet", "--columns=2", "a.pkr", each.label, "-o", "sheet.png"}).status, 0);
        const RgbImage picture = tool_test::readPng(file("diff.png"));
        const RgbImage sheet = tool_test::readPng(file("sheet.png"));
        ASSERT_EQ(picture.width(), sheet.width());
        ASSERT_EQ(picture.height(), sheet.height());
        int differing = 0;
        // Only the rows from y 268 down are compared, past the 8-pixel margin and the 260-pixel
        // pictures, because the pictures differ by their frames.
        for (int y = 8 + 260; y < sheet.height(); ++y)
            for (int x = 0; x < sheet.width(); ++x)
                differing += !(picture.at(x, y) == sheet.at(x, y));
        EXPECT_EQ(differing, 0) << "the labels and margins below the pictures";
    }
}

// ---- under real git ----

// A repository in the test's folder, git run by a shell there with the tool first on the PATH
// (as the driver and textconv lines name it), no user or system configuration.
class ToolGit : public ToolMerge {
protected:
    // The repository and an empty home folder are created inside the test's temporary folder.
    void SetUp() override {
        fs::create_directories(file("repo"));
        fs::create_directories(file("home"));
    }
    CommandResult git(const std::string& script, const std::string& where = "repo") {
        LaunchOptions options;
        // The script runs under /bin/sh -c in the given subfolder of the test folder, repo unless
        // told otherwise.
        options.arguments = {"/bin/sh", "-c", script};
        const char* path = std::getenv("PATH");
        // The tool's folder goes first on PATH, so "pelkar-level" in scripts and in git's driver
        // and textconv lines is the tool under test; if PATH is unset, /usr/bin:/bin is used. HOME
        // points at the empty folder and GIT_CONFIG_NOSYSTEM is set, which together keep out user
        // and system configuration. Fixed names allow commits, GIT_EDITOR=true accepts each
        // message, and the C locale keeps git's "fatal:" texts as the tests compare them.
        options.environment = {{"DISPLAY", std::nullopt},
                               {"PATH", fs::path(kTool).parent_path().string() + ":" +
                                            (path ? path : "/usr/bin:/bin")},
                               {"HOME", file("home")},
                               {"XDG_CONFIG_HOME", std::nullopt},
                               {"GIT_CONFIG_NOSYSTEM", "1"},
                               {"GIT_AUTHOR_NAME", "t"},
                               {"GIT_AUTHOR_EMAIL", "t@example.com"},
                               {"GIT_COMMITTER_NAME", "t"},
                               {"GIT_COMMITTER_EMAIL", "t@example.com"},
                               {"GIT_EDITOR", "true"},
                               {"LANG", "C"},
                               {"LC_ALL", "C"}};
        options.workingFolder = file(where);
        return window_test::runCommand(options);
    }
    // Runs the script and expects it to succeed.
    void must(const std::string& script) {
        const CommandResult result = git(script);
        // A failed ASSERT in a helper returns from the helper only, so the calling test carries on
        // with the failure recorded.
        ASSERT_EQ(result.status, 0) << script << "\n" << result.output << result.errors;
    }
    void commitLevel(const std::string& branch, const Cells& cells, const std::string& message) {
        // The level must already be tracked, because commit -a stages only files git knows. The
        // message goes inside single quotes, so it cannot contain one.
        must("git checkout -q " + branch);
        write("repo/levels/a.pkr", LevelFile(cells));
        must("git commit -qam '" + message + "'");
    }
};

// git-setup writes the attributes line and the three settings once: the second run says that
// nothing changed and changes nothing; from a folder inside the work tree it sets up the top.
TEST_F(ToolGit, GitSetupWritesWhatIsMissingOnceAndSaysWhat) {
    // A textconv set in advance lets the test see git-setup replace it and report the old value as
    // "was".
    must("git init -q -b main . && mkdir -p levels && git config diff.pkr.textconv old-show");
    // The attributes file does not end in a newline, and git-setup adds one before its own line,
    // as the expected contents show.
    write("repo/.gitattributes", "*.png binary");
    const CommandResult first = git("pelkar-level git-setup levels");
    ASSERT_EQ(first.status, 0) << first.errors;
    // The top is compared in canonical form, since the tool reports the resolved path of the work
    // tree.
    const std::string top = fs::canonical(file("repo")).string();
    EXPECT_EQ(first.output, top +
                                ": set up for levels (pelkar-level must be on the PATH of whoever "
                                "runs git):\n  " +
                                top +
                                "/.gitattributes: added *.pkr diff=pkr merge=pkr\n"
                                "  git config diff.pkr.textconv 'pelkar-level show' (was "
                                "'old-show')\n"
                                "  git config merge.pkr.name 'pelkar-level: levels merged "
                                "cell by cell'\n"
                                "  git config merge.pkr.driver 'pelkar-level merge %O %A %B "
                                "--path %P'\n");
    EXPECT_EQ(read("repo/.gitattributes"), "*.png binary\n*.pkr diff=pkr merge=pkr\n");
    const CommandResult config = git("git config --local --get-regexp 'pkr'");
    EXPECT_EQ(config.output, "diff.pkr.textconv pelkar-level show\n"
                             "merge.pkr.name pelkar-level: levels merged cell by cell\n"
                             "merge.pkr.driver pelkar-level merge %O %A %B --path %P\n");
    // The config as it stands after setup, against which the second run must leave it byte for
    // byte.
    const std::string gitConfig = read("repo/.git/config");

    const CommandResult second = git("pelkar-level git-setup");
    EXPECT_EQ(second.status, 0) << second.errors;
    EXPECT_EQ(second.output, top + ": already set up for levels; nothing changed\n");
    EXPECT_EQ(read("repo/.gitattributes"), "*.png binary\n*.pkr diff=pkr merge=pkr\n");
    EXPECT_EQ(read("repo/.git/config"), gitConfig);

    // Run from home, which is outside any repository, git-setup fails with status 2 and carries
    // git's own fatal message.
    const CommandResult outside = git("pelkar-level git-setup .", "home");
    EXPECT_EQ(outside.status, 2);
    EXPECT_TRUE(outside.errors.starts_with("pelkar-level: .: not in a git working tree (fatal: "))
        << outside.errors;
}

// Two branches painting the same level: cells apart merge (merge, rebase, cherry-pick) with
// exit 0 and the exact bytes; a cell both painted differently leaves git in conflict with the
// level holding ours there and the list naming the cell; check fails while the list is there;
// resolve --take theirs, git add and git's --continue (or commit) finish it. Alike with values
// outside 0 to 4.
TEST_F(ToolGit, MergeRebaseAndCherryPickMergeLevelsCellByCell) {
    const struct {
        const char* name;
        std::int32_t base, ours, other, theirs, more;
    } valueSets[] = {{"tile types", 1, 2, 3, 4, 2},
                     {"values outside 0 to 4", 9, -1, INT_MAX, INT_MIN, 100000}};
    // Each value set starts a new repository whose base has cells 0 and 200. Left changes cells 0
    // and 50, right changes cells 100 and 263, and clash changes cells 0 and 51, so only left and
    // clash share a changed cell.
    for (const auto& values : valueSets) {
        SCOPED_TRACE(values.name);
        fs::remove_all(file("repo"));
        fs::create_directories(file("repo/levels"));
        must("git init -q -b main . && pelkar-level git-setup >/dev/null");
        const Cells base{{0, values.base}, {200, values.base}};
        write("repo/levels/a.pkr", LevelFile(base));
        must("git add . && git commit -qm base && git branch left && git branch right && "
             "git branch clash");
        Cells left = base, right = base, clash = base;
        left[0] = values.ours, left[50] = values.other;
        right[100] = values.theirs, right[263] = values.more;
        clash[0] = values.theirs, clash[51] = values.more;
        commitLevel("left", left, "left");
        commitLevel("right", right, "right");
        commitLevel("clash", clash, "clash");
        // The level that each clean operation of right onto left must produce: left's cells plus
        // right's.
        Cells apart = left;
        apart[100] = values.theirs, apart[263] = values.more;

        const std::string operations[][2] = {{"merge", "git merge -q --no-edit"},
                                             {"rebase", "git rebase -q"},
                                             {"cherry-pick", "git cherry-pick"}};
        // Each operation starts from work reset to left with checkout -B, and then applies right,
        // which is clean, or clash, which conflicts.
        for (const auto& [name, command] : operations) {
            SCOPED_TRACE(name);
            must("git checkout -q -B work left");
            const CommandResult clean = git(command + " right");
            EXPECT_EQ(clean.status, 0) << clean.output << clean.errors;
            EXPECT_TRUE(read("repo/levels/a.pkr") == LevelFile(apart));
            EXPECT_EQ(git("git status --porcelain").output, "");

            must("git checkout -q -B work left");
            const CommandResult clashing = git(command + " clash");
            EXPECT_NE(clashing.status, 0) << clashing.output << clashing.errors;
            // Git marks the level unmerged, and the conflict list is a new untracked file beside
            // it.
            EXPECT_EQ(git("git status --porcelain").output,
                      "UU levels/a.pkr\n?? levels/a.pkr.conflicts\n");
            // A rebase replays our commit onto theirs: git's "ours" is then the branch rebased
            // onto.
            const bool rebase = std::string(name) == "rebase";
            // Holding is left plus clash's cell 51, with git's "ours" in cell 0. Taken is the same
            // level after --take theirs. For tile types, a merge holds 2 and takes 4, while a
            // rebase holds 4 and takes 2.
            Cells holding = left, taken = left;
            holding[51] = values.more, taken[51] = values.more;
            holding[0] = rebase ? values.theirs : values.ours;
            taken[0] = rebase ? values.ours : values.theirs;
            EXPECT_TRUE(read("repo/levels/a.pkr") == LevelFile(holding)) << "holds ours";
            const std::string line =
                "row 1, column 1, cell 0: base " + std::to_string(values.base) + ", ours " +
                std::to_string(holding[0]) + ", theirs " + std::to_string(taken[0]);
            EXPECT_NE(clashing.errors.find(line + "\n"), std::string::npos) << clashing.errors;
            EXPECT_EQ(ConflictLines(read("repo/levels/a.pkr.conflicts")),
                      std::vector<std::string>{line});
            const CommandResult check = git("pelkar-level check --allow-other levels/a.pkr");
            EXPECT_EQ(check.status, 1);
            EXPECT_NE(check.output.find("merge conflicts not resolved"), std::string::npos);

            const CommandResult resolve = git("pelkar-level resolve levels/a.pkr --take theirs");
            EXPECT_EQ(resolve.status, 0) << resolve.errors;
            EXPECT_EQ(git("pelkar-level check --allow-other levels/a.pkr").status, 0);
            // A merge is finished by a commit, while rebase and cherry-pick are finished by
            // --continue; GIT_EDITOR=true accepts the message either way.
            const std::string finish = name == std::string("merge") ? "git commit -q --no-edit"
                                                                    : "git " + name + " --continue";
            const CommandResult finished = git("git add levels/a.pkr && " + finish);
            EXPECT_EQ(finished.status, 0) << finished.output << finished.errors;
            EXPECT_EQ(git("git status --porcelain").output, "");
            // The committed blob must equal the level with theirs taken.
            EXPECT_TRUE(git("git cat-file blob HEAD:levels/a.pkr").output == LevelFile(taken));
        }
    }
}

// The textconv: a change of one cell is one changed row in git diff, log -p and show.
TEST_F(ToolGit, DiffLogAndShowPrintCellRows) {
    must("git init -q -b main . && pelkar-level git-setup >/dev/null");
    write("repo/a.pkr", LevelFile({{0, 1}}));
    must("git add . && git commit -qm one");
    write("repo/a.pkr", LevelFile({{0, 1}, {30, 9}}));
    // Cell 30 is row 2, column 7, so the new row is 6 dots, {9} and 17 dots, and the old row is 24
    // dots.
    const std::string removed = "-" + std::string(24, '.');
    const std::string added = "+......{9}" + std::string(17, '.');
    // The second command commits first, so log -p and show have the commit "two" to print.
    for (const char* command : {"git diff --no-color",
                                "git commit -qam two && git log -p -1 "
                                "--no-color",
                                "git show --no-color HEAD"}) {
        SCOPED_TRACE(command);
        const CommandResult result = git(command);
        ASSERT_EQ(result.status, 0) << result.errors;
        const std::vector<std::string> lines = Lines(result.output);
        // Exactly one row is removed and one added, because every other row is unchanged.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), removed), 1) << result.output;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), added), 1) << result.output;
    }
}

// The README's difftool line draws diff --png beside the level.
TEST_F(ToolGit, DifftoolDrawsTheChangedCellsFramed) {
    // The difftool command writes the PNG under the level's name plus ".png", which here is
    // levels/a.pkr.png.
    must("git init -q -b main . && pelkar-level git-setup >/dev/null && "
         "git config difftool.pkr.cmd 'pelkar-level diff \"$LOCAL\" \"$REMOTE\" --png "
         "\"$MERGED.png\"'");
    fs::create_directories(file("repo/levels"));
    write("repo/levels/a.pkr", LevelFile({{0, 1}}));
    must("git add . && git commit -qm one");
    write("repo/levels/a.pkr", LevelFile({{0, 2}, {5, 3}}));
    must("git commit -qam two");
    write("old.pkr", LevelFile({{0, 1}}));
    write("new.pkr", LevelFile({{0, 2}, {5, 3}}));
    // The expected picture is drawn from copies of the two revisions placed outside the
    // repository.
    ASSERT_EQ(run({"diff", "old.pkr", "new.pkr", "--png", "expected.png"}).status, 1);
    // -y skips git's prompt, and -t pkr picks the command configured above, from within the levels
    // folder.
    const CommandResult tool = git("cd levels && git difftool -y -t pkr HEAD~1 HEAD");
    EXPECT_EQ(tool.status, 0) << tool.errors;
    const RgbImage picture = tool_test::readPng(file("repo/levels/a.pkr.png"));
    const RgbImage expected = tool_test::readPng(file("expected.png"));
    ASSERT_EQ(picture.width(), expected.width());
    ASSERT_EQ(picture.height(), expected.height());
    int differing = 0;
    // Only the top margin and the pictures are compared, not the labels.
    for (int y = 0; y < 8 + 260; ++y) // the pictures; the labels name git's temporary files
        for (int x = 0; x < picture.width(); ++x)
            differing += !(picture.at(x, y) == expected.at(x, y));
    EXPECT_EQ(differing, 0);
}

// sheet --changed: the levels git lists for the range, each as the range's end has it (the
// working tree for one revision), labelled by its path; a level the range deleted gets a cell
// saying so (status 1); what git refuses is status 2.
TEST_F(ToolGit, SheetChangedDrawsTheLevelsARangeChanged) {
    must("git init -q -b main .");
    fs::create_directories(file("repo/levels"));
    write("repo/levels/a.pkr", LevelFile({{0, 1}}));
    write("repo/levels/b.pkr", LevelFile({{0, 2}}));
    write("repo/c.pkr", LevelFile({{0, 3}}));
    write("repo/notes.txt", "one");
    must("git add . && git commit -qm one");
    // The second commit changes a.pkr, c.pkr and notes.txt but not b.pkr. Notes.txt is not a
    // level, so the sheet leaves it out.
    write("repo/levels/a.pkr", LevelFile({{0, 4}, {30, 1}}));
    write("repo/c.pkr", LevelFile({{1, 3}}));
    write("repo/notes.txt", "two");
    must("git commit -qam two");
    write("repo/c.pkr", LevelFile({{2, 2}})); // after the range, in the working tree only
    // Copies of each level as the range's end has it, and of c.pkr as the working tree has it,
    // give the plain sheets to compare against.
    write("end-levels-a.pkr", LevelFile({{0, 4}, {30, 1}}));
    write("end-c.pkr", LevelFile({{1, 3}}));
    write("worktree-c.pkr", LevelFile({{2, 2}}));

    // Yields -1 when the sizes differ, and otherwise the count of differing pixels over the first
    // row's pictures, y 8 to 267.
    const auto samePictures = [&](const std::string& sheet, const std::string& plain) {
        const RgbImage got = tool_test::readPng(sheet), want = tool_test::readPng(plain);
        if (got.width() != want.width() || got.height() != want.height())
            return -1;
        int differing = 0;
        for (int y = 0; y < 260; ++y) // the pictures of the first row; labels differ
            for (int x = 0; x < got.width(); ++x)
                differing += !(got.at(x, y + 8) == want.at(x, y + 8));
        return differing;
    };
    // The output path is taken relative to the levels folder, which puts range.png in the test
    // folder.
    const CommandResult range =
        git("cd levels && pelkar-level sheet --columns=2 --changed HEAD~1..HEAD -o "
            "../../range.png");
    EXPECT_EQ(range.status, 0) << range.errors;
    // git lists paths in byte order: c.pkr, then levels/a.pkr.
    ASSERT_EQ(
        run({"sheet", "--columns=2", "end-c.pkr", "end-levels-a.pkr", "-o", "plain.png"}).status,
        0);
    EXPECT_EQ(samePictures(file("range.png"), file("plain.png")), 0);

    // With a single revision, the changes run up to the working tree, where only c.pkr differs
    // from HEAD; it is drawn as the working tree has it.
    const CommandResult worktree = git("pelkar-level sheet --changed HEAD -o ../worktree.png");
    EXPECT_EQ(worktree.status, 0) << worktree.errors;
    ASSERT_EQ(run({"sheet", "worktree-c.pkr", "-o", "plain.png"}).status, 0);
    EXPECT_EQ(samePictures(file("worktree.png"), file("plain.png")), 0);

    must("git rm -q levels/b.pkr && git commit -qam three");
    // The range removes b.pkr, so its cell says so, and the status is 1 instead of 0.
    const CommandResult deleted = git("pelkar-level sheet --changed HEAD~1.. -o ../deleted.png");
    EXPECT_EQ(deleted.status, 1);
    EXPECT_EQ(deleted.errors, "pelkar-level: levels/b.pkr: not in HEAD (deleted) (not a level)\n");

    const struct {
        std::string script;
        std::string errors;
    } refusals[] = {
        {"pelkar-level sheet --changed nosuch..HEAD -o ../x.png", "pelkar-level: sheet --changed "
                                                                  "nosuch..HEAD: fatal: "},
        {"pelkar-level sheet --changed HEAD~2..HEAD~1 -o ../x.png",
         "pelkar-level: HEAD~2..HEAD~1: no level files (.pkr) changed\n"},
        {"pelkar-level sheet --changed HEAD a.pkr -o ../x.png",
         "pelkar-level: --changed takes the levels from git: name no FILE or FOLDER\n"},
        {"cd ../home && pelkar-level sheet --changed HEAD -o ../x.png",
         "pelkar-level: sheet --changed: fatal: not a git repository"},
    };
    // Two empty commits make HEAD~2..HEAD~1 a range that changes no files at all.
    must("git commit -q --allow-empty -m empty && git commit -q --allow-empty -m empty");
    for (const auto& refused : refusals) {
        SCOPED_TRACE(refused.script);
        const CommandResult result = git(refused.script);
        EXPECT_EQ(result.status, 2);
        // Each refusal exits with status 2. For git's errors only the start is compared, since
        // git's own text follows "fatal: ".
        EXPECT_TRUE(result.errors.starts_with(refused.errors)) << result.errors;
        // Every script's ../x.png lands in the test folder, both from repo and from home, so this
        // checks that no refused run wrote it.
        EXPECT_FALSE(fs::exists(file("x.png")));
    }
}

} // namespace
