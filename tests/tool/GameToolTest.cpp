// The commands that know the game: sheet (many levels in one picture), check --rules, stats and
// the types' names in show, run as a program on levels drawn in text.
#include "ChildProcess.h"
#include "PngPicture.h"
#include "RgbImage.h"

#include "level/LevelFile.h"
#include "level/LevelText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using window_test::CommandResult;
using window_test::LaunchOptions;
using window_test::readWholeFile;
using window_test::Rgb;
using window_test::RgbImage;
using window_test::writeWholeFile;
namespace fs = std::filesystem;

// The built TOOL_PATH is run unless PELKAR_LEVEL_PROGRAM names another program; a variable that is
// set but empty counts as unset.
std::string ToolPath() {
    const char* other = std::getenv("PELKAR_LEVEL_PROGRAM");
    return other != nullptr && *other != '\0' ? other : TOOL_PATH;
}
const std::string kTool = ToolPath();

// The level file's bytes for a level drawn by its top rows (the rest empty), each row padded
// with empty cells to 24.
std::string Drawn(const std::vector<std::string>& rows) {
    // Each of the kRows lines comes from a given row, or is empty, and is then padded with '.'
    // cells to kColumns cells.
    std::string text;
    for (int row = 0; row < level::kRows; ++row) {
        std::string line = row < static_cast<int>(rows.size()) ? rows[row] : "";
        // cells counts cells, not characters: a braced value such as {-1} is one cell, because the
        // loop jumps to its closing brace and the increment counts it once. For "22{9}{-1}" that
        // gives 4 cells, so kColumns - 4 dots follow. Rows are drawn to fit within kColumns cells.
        int cells = 0;
        for (std::size_t at = 0; at < line.size(); ++at, ++cells)
            if (line[at] == '{')
                at = line.find('}', at);
        text += line + std::string(level::kColumns - cells, '.') + "\n";
    }
    // The text goes through the level library's own reader and encoder, and the bytes come back as
    // a string, ready for writeWholeFile or for comparing with readWholeFile.
    const level::LevelFileBytes bytes = level::EncodeLevel(level::LevelFromText(text));
    return std::string(bytes.begin(), bytes.end());
}

// Each test has its own temporary folder, which is also the working folder of every run, so
// relative operands such as game/a.pkr name the files made by write.
class ToolGame : public testing::Test {
protected:
    CommandResult run(std::vector<std::string> arguments) {
        LaunchOptions options;
        options.arguments = {kTool};
        options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
        // DISPLAY and WAYLAND_DISPLAY are given no value, and each run may take up to 120 seconds.
        options.environment = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
        options.workingFolder = folder.path();
        return window_test::runCommand(options, std::chrono::seconds(120));
    }
    std::string file(const std::string& name) const { return folder / name; }
    // Parent folders are made first, so a name may carry folders that do not exist yet.
    void write(const std::string& name, const std::string& bytes) {
        fs::create_directories(fs::path(file(name)).parent_path());
        writeWholeFile(file(name), bytes);
    }

    window_test::TemporaryFolder folder{"pelkar-game-test"};
};

// What only the Linux program can be given: file names no Windows name may hold, shells' limits.
class ToolGameOnPosix : public ToolGame {
protected:
    // The tool's path reaches the script through the TOOL variable instead of being pasted into
    // it, so the script quotes it as "$TOOL".
    CommandResult shell(const std::string& script) {
        LaunchOptions options;
        options.arguments = {"/bin/sh", "-c", script};
        options.environment = {
            {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"TOOL", kTool}};
        options.workingFolder = folder.path();
        return window_test::runCommand(options, std::chrono::seconds(120));
    }
};

#if defined(__SANITIZE_ADDRESS__)
// True in AddressSanitizer builds, detected by GCC's macro or, where __has_feature exists, by
// Clang's feature test.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// ---- check --rules ----

constexpr char kGame[] = R"(# the game's project file
[tiles]
0 = "floor"
1 = "wall"
3 = "start"
4 = "exit"

[[rules]]
count = "start"
min = 1
max = 1

[[rules]]
reach = { from = "start", to = "exit", through = ["floor"] }
)";

TEST_F(ToolGame, CheckRulesNamesEveryBrokenRule) {
    write("game/pelkar.toml", kGame);
    // In walled.pkr the walls of column 3 and of row 3 shut the start, at row 1, column 1, in with
    // three floor cells, so the exit at row 2, column 5 is out of reach. twostarts.pkr keeps rule
    // 2 because a start still reaches the exit.
    const struct {
        const char* name;
        std::vector<std::string> rows;
        std::vector<std::string> lines; // after "game/NAME: "
    } levels[] = {
        {"good.pkr", {"3..1", "..14", "..1"}, {}},
        {"walled.pkr",
         {"3.1..", "..1.4", "111.."},
         {"rule 2 (reach = { from = \"start\", to = \"exit\", through = [\"floor\"] }): exit at "
          "row 2, column 5 cannot be reached from start"}},
        {"twostarts.pkr",
         {"3...4", "", "3"},
         {"rule 1 (count = \"start\", min = 1, max = 1): 2 cells of start, at most 1"}},
        {"nostart.pkr",
         {"....4"},
         {"rule 1 (count = \"start\", min = 1, max = 1): no cell of start, at least 1",
          "rule 2 (reach = { from = \"start\", to = \"exit\", through = [\"floor\"] }): no cell "
          "of start to reach exit from"}},
    };
    std::vector<std::string> arguments{"check", "--rules"};
    std::string expected;
    for (const auto& level : levels) {
        write("game/" + std::string(level.name), Drawn(level.rows));
        arguments.push_back("game/" + std::string(level.name));
        for (const std::string& line : level.lines)
            expected += "game/" + std::string(level.name) + ": " + line + "\n";
        // Each level alone: 0 when it keeps every rule, else 1.
        const CommandResult alone = run({"check", "--rules", "game/" + std::string(level.name)});
        EXPECT_EQ(alone.status, level.lines.empty() ? 0 : 1) << level.name << alone.errors;
    }
    const CommandResult all = run(arguments);
    EXPECT_EQ(all.status, 1) << all.errors;
    EXPECT_EQ(all.output, expected);
    EXPECT_EQ(all.errors, "");

    // Without --rules only the format counts; a file that is no level is reported as before.
    EXPECT_EQ(run({"check", "game/twostarts.pkr"}).status, 0);
    // A file too short to be a level is reported on the output with status 1, like a broken rule,
    // and good.pkr after it adds no line.
    write("game/short.pkr", "abc");
    const CommandResult shortFile = run({"check", "--rules", "game/short.pkr", "game/good.pkr"});
    EXPECT_EQ(shortFile.status, 1);
    EXPECT_EQ(shortFile.output, "game/short.pkr: 3 bytes, not 1056\n");

    // Another project file, named.
    write("strict.toml", "[[rules]]\ncount = 1\nmin = 4\n");
    // strict.toml has no [tiles], so the rule names type 1 by its number; good.pkr holds 3 walls,
    // fewer than the 4 asked for.
    const CommandResult named = run({"check", "--rules=strict.toml", "game/good.pkr"});
    EXPECT_EQ(named.status, 1) << named.errors;
    EXPECT_EQ(named.output,
              "game/good.pkr: rule 1 (count = 1, min = 4): 3 cells of 1, at least 4\n");
}

// The cases share one folder and run in order. The first finds no project file beside the level.
// The second writes one whose count names type 9 on its third line. The third names a file that
// does not exist. Each ends with status 2 and an empty output.
TEST_F(ToolGame, CheckRulesStopsAtAProjectFileThatCannotBeRead) {
    write("game/level.pkr", Drawn({"34"}));
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string errors;
    } cases[] = {
        {"no project file",
         {"check", "--rules", "game/level.pkr"},
         "pelkar-level: game/pelkar.toml: no project file beside game/level.pkr\n"},
        {"unknown type",
         {"check", "--rules", "game/level.pkr"},
         "pelkar-level: game/pelkar.toml:3: unknown tile type 9 (0 to 4)\n"},
        {"named, missing",
         {"check", "--rules=other.toml", "game/level.pkr"},
         "pelkar-level: other.toml: File not found\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "unknown type")
            write("game/pelkar.toml", "[[rules]]\n\ncount = 9\nmin = 1\n");
        const CommandResult result = run(c.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.errors, c.errors);
        EXPECT_EQ(result.output, "");
    }
}

// ---- stats ----

TEST_F(ToolGame, StatsCountsEachTypeAsTableAndCsv) {
    // The braced values {9} and {-1} fall under other; the 254 floor cells are what is left of the
    // 264 that each expected row adds up to.
    write("a.pkr", Drawn({"3..4", "1111", "22{9}{-1}"})); // 1 start, 1 exit, 4 walls, 2 of 2
    // A name with a comma and a space sets the width of the table's first column and has to be
    // quoted in the CSV. Its 5 exits and 24 walls leave 235 of the 264 cells as floor.
    write("b, c.pkr",
          Drawn({"44444", "", "", "", "", "", "", "", "", "", "111111111111111111111111"}));
    // Without a project file the types are numbered.
    const CommandResult numbered = run({"stats", "a.pkr", "b, c.pkr"});
    EXPECT_EQ(numbered.status, 0) << numbered.errors;
    EXPECT_EQ(numbered.output, "level       0   1  2  3  4  other\n"
                               "a.pkr     254   4  2  1  1      2\n"
                               "b, c.pkr  235  24  0  0  5      0\n");
    // With a project file, the headers use the type names; type 2, which the file leaves unnamed,
    // keeps its number.
    write("pelkar.toml", kGame);
    const CommandResult csv = run({"stats", "--csv", "a.pkr", "b, c.pkr"});
    EXPECT_EQ(csv.status, 0) << csv.errors;
    EXPECT_EQ(csv.output, "level,floor,wall,2,start,exit,other\n"
                          "a.pkr,254,4,2,1,1,2\n"
                          "\"b, c.pkr\",235,24,0,0,5,0\n");
    write("short.pkr", "abc");
    // A damaged operand goes to the error stream with status 1, yet the table still has a row for
    // the level after it.
    const CommandResult damaged = run({"stats", "short.pkr", "a.pkr"});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_EQ(damaged.errors, "pelkar-level: short.pkr: 3 bytes, not 1056\n");
    EXPECT_NE(damaged.output.find("a.pkr "), std::string::npos);
}

// ---- show ----

TEST_F(ToolGame, ShowListsTheNamesAndFromTextKeepsTheCells) {
    // With a project file, show writes the header, then a line pairing each named type with the
    // character it is drawn with, then the rows. Reading that back through from-text must give the
    // same bytes, including the value 7 of no type.
    write("pelkar.toml", kGame);
    const std::string bytes = Drawn({"3..4", "1{7}"});
    write("a.pkr", bytes);
    const CommandResult shown = run({"show", "a.pkr"});
    ASSERT_EQ(shown.status, 0) << shown.errors;
    const std::string header =
        std::string(level::kLevelTextHeader) + "\n# names: . floor, 1 wall, 3 start, 4 exit\n3..4";
    EXPECT_EQ(shown.output.substr(0, header.size()), header);
    write("a.txt", shown.output);
    ASSERT_EQ(run({"from-text", "a.txt", "-o", "b.pkr"}).status, 0);
    EXPECT_EQ(readWholeFile(file("b.pkr")), bytes);
}

// ---- sheet ----

// A scale as the sheet takes it: "N", "1/2" or "1/4".
struct Scale {
    // "1/2" and "1/4" become times 1 over the digit after the slash. Any other text goes to stoi
    // as times, with over 1, so "16" is times 16.
    int times = 1;
    int over = 1;
    explicit Scale(const std::string& text)
        : times(text.size() == 3 && text[1] == '/' ? 1 : std::stoi(text)),
          over(text.size() == 3 && text[1] == '/' ? text[2] - '0' : 1) {}
};

// What the sheet should show of a level whose render is `picture`, at (x, y) of the scaled
// picture: a pixel repeated, or the rounded average of a square.
Rgb Scaled(const RgbImage& picture, Scale scale, int x, int y) {
    // Enlarging: each render pixel fills a times × times square, so at scale 2 the sheet pixel (5,
    // 3) is render pixel (2, 1).
    if (scale.over == 1)
        return picture.at(x / scale.times, y / scale.times);
    // Shrinking: the over × over square with its corner at (x * over, y * over) is averaged,
    // rounding half up by adding area / 2. At 1/2, reds of 10, 10, 11 and 11 sum to 42, and (42 +
    // 2) / 4 gives 11.
    const int area = scale.over * scale.over;
    int red = 0, green = 0, blue = 0;
    for (int dy = 0; dy < scale.over; ++dy)
        for (int dx = 0; dx < scale.over; ++dx) {
            const Rgb c = picture.at(x * scale.over + dx, y * scale.over + dy);
            red += c.red;
            green += c.green;
            blue += c.blue;
        }
    return {static_cast<std::uint8_t>((red + area / 2) / area),
            static_cast<std::uint8_t>((green + area / 2) / area),
            static_cast<std::uint8_t>((blue + area / 2) / area)};
}

// Where the sheet puts each level (pelkar-level(1)): a margin of 8 pixels around and between cells;
// a cell is the level's picture, then the label's line 2 pixels below it, then 2 pixels.
struct Layout {
    int columns = 0, pictureWidth = 0, pictureHeight = 0, cellHeight = 0;
    // Cells run left to right, then on to the next row; with 2 columns at scale 1, index 3 sits at
    // x = 8 + 1 × 788 = 796.
    int pictureX(int index) const { return 8 + index % columns * (pictureWidth + 8); }
    int pictureY(int index) const { return 8 + index / columns * (cellHeight + 8); }
};

Layout LayoutOf(const RgbImage& sheet, int count, Scale scale) {
    Layout layout;
    // A render is taken as 780 × 260 at scale 1, so at 1/4 the picture is 195 × 65 and at 16 it is
    // 12480 × 4160.
    layout.pictureWidth = 780 * scale.times / scale.over;
    layout.pictureHeight = 260 * scale.times / scale.over;
    // The sheet is 8 + columns × (pictureWidth + 8) wide, so the column count is read back from
    // the width: 2 columns at scale 1 make 8 + 2 × 788 = 1584.
    EXPECT_EQ((sheet.width() - 8) % (layout.pictureWidth + 8), 0) << "width " << sheet.width();
    layout.columns = (sheet.width() - 8) / (layout.pictureWidth + 8);
    // Rows round up, so 7 levels in 2 columns take 4 rows; the height minus the top margin must
    // split into that many equal shares, each a cell plus 8 pixels.
    const int rows = (count + layout.columns - 1) / layout.columns;
    EXPECT_EQ((sheet.height() - 8) % rows, 0) << "height " << sheet.height();
    layout.cellHeight = (sheet.height() - 8) / rows - 8;
    return layout;
}

TEST_F(ToolGame, SheetShowsEachLevelAsRenderDrawsItWithItsLabel) {
    // The random cells come from PELKAR_SEED when it is set. The seed is printed either way, so a
    // failing sheet can be drawn again.
    const char* given = std::getenv("PELKAR_SEED");
    const std::uint64_t seed = given ? std::strtoull(given, nullptr, 10) : std::random_device{}();
    std::cout << "random levels for the sheet: PELKAR_SEED=" << seed << "\n";
    std::mt19937_64 random(seed);
    // 100 different levels (their first cells spell their number), each with its render.
    std::vector<RgbImage> renders;
    // A level's first three cells are index % 4, index / 4 % 4 and index / 16 % 4, each shown as
    // one of the tiles 1 to 4; index 27 starts with 4, 3, 2.
    for (int index = 0; index < 100; ++index) {
        // Cells as text: mostly tiles, some empty, now and then a value of no type.
        const char* const kinds[] = {".", "1", "2", "3", "4", ".", ".", "{9}"};
        std::vector<std::string> rows(level::kRows);
        // Every later cell is picked with random() % 8, so an empty cell comes 3 times in 8 and
        // {9}, a value of no type, comes once in 8.
        for (int cell = 0; cell < level::kCellCount; ++cell)
            rows[cell / level::kColumns] += cell < 3 ? std::string(1, "1234"[index /
                                                                             (cell == 0   ? 1
                                                                              : cell == 1 ? 4
                                                                                          : 16) %
                                                                             4])
                                                     : kinds[random() % 8];
        char name[32];
        std::snprintf(name, sizeof name, "levels/level%03d.pkr", index);
        write(name, Drawn(rows));
        // Each level is rendered alone and read back, so renders[index] is the picture the sheet
        // must show for that file.
        ASSERT_EQ(run({"render", name, "-o", "render.png"}).status, 0);
        renders.push_back(tool_test::readPng(file("render.png")));
    }
    // The expected defaults come from the cases themselves: 1, 2 and 6 columns for 1, 7 and 100
    // levels at scale 1, and 2 for 7 levels at 1/4. A --columns of 5 with only 2 levels is
    // expected to give 2.
    const struct {
        int count;
        const char* scale;
        std::optional<int> columns;
        int expectedColumns; // the default: the sheet nearest to square
    } cases[] = {{1, "1", std::nullopt, 1},   {7, "1", std::nullopt, 2},
                 {100, "1", std::nullopt, 6}, {7, "1/2", 3, 3},
                 {7, "1/4", std::nullopt, 2}, {2, "2", 5, 2},
                 {100, "1/4", 10, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " levels at scale " + c.scale);
        std::vector<std::string> arguments{"sheet", "-o", "sheet.png", "--scale", c.scale};
        if (c.columns)
            arguments.push_back("--columns=" + std::to_string(*c.columns));
        // The 100 levels are given as the folder. The others are given last first, so only the
        // sheet's own ordering by name puts level i in cell i, where it is compared with
        // renders[i].
        if (c.count == 100) {
            arguments.push_back("levels"); // the folder
        } else {
            // Given out of order: the sheet puts them in name order.
            for (int index = c.count - 1; index >= 0; --index) {
                char name[32];
                std::snprintf(name, sizeof name, "levels/level%03d.pkr", index);
                arguments.push_back(name);
            }
        }
        const CommandResult result = run(arguments);
        ASSERT_EQ(result.status, 0) << result.errors;
        const RgbImage sheet = tool_test::readPng(file("sheet.png"));
        const Scale scale(c.scale);
        const Layout layout = LayoutOf(sheet, c.count, scale);
        EXPECT_EQ(layout.columns, c.expectedColumns);
        std::set<std::string> labels;
        for (int index = 0; index < c.count; ++index) {
            const int left = layout.pictureX(index), top = layout.pictureY(index);
            // wrong counts every pixel that differs from Scaled, so a failure tells how much of a
            // level went astray.
            int wrong = 0;
            for (int y = 0; y < layout.pictureHeight; ++y)
                for (int x = 0; x < layout.pictureWidth; ++x)
                    wrong += !(sheet.at(left + x, top + y) == Scaled(renders[index], scale, x, y));
            EXPECT_EQ(wrong, 0) << "level " << index;
            // The label: white letters on the grey below the picture, different for each file.
            std::string label;
            int ink = 0;
            for (int y = top + layout.pictureHeight; y < top + layout.cellHeight; ++y)
                for (int x = left; x < left + layout.pictureWidth; ++x) {
                    const Rgb pixel = sheet.at(x, y);
                    label += static_cast<char>(pixel.red);
                    ink += pixel.red > 0xc0;
                }
            EXPECT_GT(ink, 20) << "no label under level " << index;
            labels.insert(label);
        }
        EXPECT_EQ(static_cast<int>(labels.size()), c.count) << "labels alike";
    }
}

TEST_F(ToolGame, SheetMarksFilesThatAreNotLevels) {
    // The operands come as c, b, A, and in one column the sheet is expected to hold A.pkr, b.pkr
    // and then the damaged c.pkr.
    write("b.pkr", Drawn({"1234"}));
    write("A.pkr", Drawn({"4321"}));
    write("c.pkr", "abc");
    fs::create_directory(file("d.pkr"));
    const CommandResult result =
        run({"sheet", "c.pkr", "b.pkr", "A.pkr", "--columns", "1", "-o", "sheet.png"});
    // The damaged operand makes the status 1 and is named on the error stream, but the sheet is
    // still written, with a place kept for it.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, "pelkar-level: c.pkr: 3 bytes, not 1056 (not a level)\n");
    ASSERT_EQ(run({"render", "A.pkr", "-o", "a.png"}).status, 0);
    const RgbImage sheet = tool_test::readPng(file("sheet.png"));
    const Layout layout = LayoutOf(sheet, 3, Scale("1"));
    // A.pkr first, then b.pkr, then the damaged c.pkr: its picture's place is dark red, with
    // white words on it.
    const RgbImage first = tool_test::readPng(file("a.png"));
    // One pixel inside A.pkr's picture, at 21, 16 from its corner, must match the same pixel of
    // its own render.
    EXPECT_EQ(sheet.at(layout.pictureX(0) + 16 + 5, layout.pictureY(0) + 11 + 5),
              first.at(16 + 5, 11 + 5));
    const window_test::Rectangle damaged{layout.pictureX(2), layout.pictureY(2),
                                         layout.pictureWidth, layout.pictureHeight};
    // More than nine tenths of the damaged place is dark red 0x80, 0, 0, but not all of it, since
    // the words drawn on it take some pixels.
    const int red = sheet.count(damaged, Rgb{0x80, 0, 0});
    EXPECT_GT(red, damaged.width * damaged.height * 9 / 10);
    EXPECT_LT(red, damaged.width * damaged.height);
    // A folder among the operands stands for its level files; here there are none.
    const CommandResult empty = run({"sheet", "d.pkr", "-o", "empty.png"});
    EXPECT_EQ(empty.status, 2);
    EXPECT_EQ(empty.errors, "pelkar-level: d.pkr: no level files (.pkr) there\n");
    EXPECT_FALSE(fs::exists(file("empty.png")));
    // Each of these scales is refused with status 2, and s.png is never written.
    for (const char* scale : {"0", "17", "1/3", "x"}) {
        EXPECT_EQ(run({"sheet", "A.pkr", "-o", "s.png", "--scale", scale}).status, 2) << scale;
        EXPECT_FALSE(fs::exists(file("s.png")));
    }
}

// ---- hostile inputs ----

// An output that is one of the inputs, however it is named, is refused and nothing is written;
// so is a layout too large to draw, whatever its size in 32 bits (343,928 levels in one row at
// scale 16 are 4,294,972,872 pixels wide, 5,576 in 32 bits).
TEST_F(ToolGame, SheetRefusesOutputsOverInputsAndLayoutsTooLarge) {
    // link.pkr, at the folder's top, is a symbolic link whose relative target resolves to
    // levels/a.pkr, so the same file has a second name.
    const std::string level = Drawn({"1234"});
    write("levels/a.pkr", level);
    fs::create_symlink("levels/a.pkr", file("link.pkr"));
    // 343 times a folder of 1,000 files and once one of 928: 343,928 files, each empty.
    for (int index = 0; index < 1000; ++index)
        write((index < 928 ? "rest/" : "many/") + std::to_string(10000 + index) + ".pkr", "");
    // The first loop put 928 files, 10000 to 10927, in rest and 72, 10928 to 10999, in many.
    // Copying rest's 928 fills many to 1,000, and rest once plus many 343 times make 343,928
    // operands.
    for (int index = 0; index < 928; ++index)
        fs::copy_file(file("rest/" + std::to_string(10000 + index) + ".pkr"),
                      file("many/" + std::to_string(10000 + index) + ".pkr"));
    // At scale 16 a picture is 12,480 wide, so 343,928 columns make 8 + 343,928 × 12,488 =
    // 4,294,972,872 pixels. Cut to 32 bits that is 5,576, so the refusal must come from the true
    // width.
    std::vector<std::string> many{"sheet",  "--scale", "16",       "--columns",
                                  "343928", "-o",      "huge.png", "rest"};
    many.insert(many.end(), 343, "many");
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string written; // the file that must not be written
        std::string errors;
    } cases[] = {
        {"the input itself",
         {"sheet", "levels/a.pkr", "-o", "levels/a.pkr"},
         "levels/a.pkr",
         "pelkar-level: levels/a.pkr: is also an input; write the output elsewhere\n"},
        {"a level of a folder operand",
         {"sheet", "levels", "-o", "levels/a.pkr"},
         "levels/a.pkr",
         "pelkar-level: levels/a.pkr: is also an input; write the output elsewhere\n"},
        {"a link to a level of a folder operand",
         {"sheet", "levels", "-o", "link.pkr"},
         "levels/a.pkr",
         "pelkar-level: link.pkr: is also an input; write the output elsewhere\n"},
        {"an input through a link",
         {"sheet", "link.pkr", "-o", "levels/a.pkr"},
         "levels/a.pkr",
         "pelkar-level: levels/a.pkr: is also an input; write the output elsewhere\n"},
        {"343,928 levels in a row", many, "huge.png",
         "pelkar-level: the sheet would be 4294972872 x 4194 pixels, too large: give a smaller "
         "--scale or fewer levels\n"},
    };
    // The level is written again after each case, so a case that wrote over it fails on its own
    // and the next case starts from the whole input.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandResult result = run(c.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.errors, c.errors);
        EXPECT_TRUE(readWholeFile(file("levels/a.pkr")) == level) << "the level was written over";
        write("levels/a.pkr", level);
        EXPECT_FALSE(fs::exists(file("huge.png")));
    }
}

// The report goes out level by level: what was found before a failure is already written.
TEST_F(ToolGame, CheckRulesWritesEachLevelsReportAsItGoes) {
    // The project file is looked for beside each level. game/a.pkr finds game/pelkar.toml, but
    // other/b.pkr finds none, and status 2 comes only after a.pkr's two lines are out.
    write("game/pelkar.toml", kGame);
    write("game/a.pkr", Drawn({"....4"}));
    write("other/b.pkr", Drawn({"34"}));
    const CommandResult result = run({"check", "--rules", "game/a.pkr", "other/b.pkr"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.output,
              "game/a.pkr: rule 1 (count = \"start\", min = 1, max = 1): no cell of start, at "
              "least 1\n"
              "game/a.pkr: rule 2 (reach = { from = \"start\", to = \"exit\", through = "
              "[\"floor\"] }): no cell of start to reach exit from\n");
    EXPECT_EQ(result.errors, "pelkar-level: other/pelkar.toml: no project file beside "
                             "other/b.pkr\n");
}

// 10,000 rules that 200 levels all break: 2,000,000 lines, more than 100 MB, in far less.
TEST_F(ToolGameOnPosix, CheckRulesNeedsMemoryForTheRulesNotForTheReport) {
    if (kSanitized)
        GTEST_SKIP() << "a sanitizer's shadow memory does not fit under the limit";
    // Each of the 10,000 rules allows no floor at all, and a.pkr is all floor, so each of its 200
    // operands breaks every rule: 200 × 10,000 = 2,000,000 lines.
    std::string project = "[tiles]\n0 = \"floor\"\n";
    for (int rule = 0; rule < 10000; ++rule)
        project += "[[rules]]\ncount = \"floor\"\nmax = 0\n";
    write("pelkar.toml", project);
    write("a.pkr", Drawn({}));
    std::string levels;
    for (int level = 0; level < 200; ++level)
        levels += " a.pkr";
    const CommandResult result =
        shell("ulimit -v 100000 && \"$TOOL\" check --rules" + levels + " | wc -l");
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.output.substr(result.output.find_first_not_of(' ')), "2000000\n");
}

// Names and file names reach messages, reports and tables with their control characters
// escaped, and whatever the project file quotes is cut to 40 bytes.
TEST_F(ToolGameOnPosix, NamesReachTheTerminalEscapedAndShort) {
    // The escaped form spells out each control character, the line break as \n and the escape byte
    // as \x1b, so the name stays on one line as plain text.
    const std::string clearing = "a\n\x1b[2J.pkr", shownClearing = "a\\n\\x1b[2J.pkr";
    write(clearing, "abc");
    write("b\x1b[31m.pkr", Drawn({"1"}));
    // keyed/pelkar.toml is one line with a 3,000-byte key. check --rules and show both read it and
    // refuse it with the same message.
    write("keyed/pelkar.toml", std::string(3000, 'k') + " = 1\n");
    write("keyed/a.pkr", Drawn({"1"}));
    const std::string kExcerpt = std::string(40, 'k') + "\u2026";
    // In the stats row the escaped name, 13 characters, sets the first column's width, so "level"
    // takes 12 spaces to bring 0 under the right edge of 263.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        std::string output; // "*": any
        std::string errors;
    } cases[] = {
        {"check's report", {"check", clearing}, 1, shownClearing + ": 3 bytes, not 1056\n", ""},
        {"a file that is missing",
         {"check", "gone\x1b[2J.pkr"},
         2,
         "",
         "pelkar-level: gone\\x1b[2J.pkr: File not found\n"},
        {"stats' table",
         {"stats", "b\x1b[31m.pkr"},
         0,
         "level            0  1  2  3  4  other\n"
         "b\\x1b[31m.pkr  263  1  0  0  0      0\n",
         ""},
        {"stats' message",
         {"stats", clearing},
         1,
         "*",
         "pelkar-level: " + shownClearing + ": 3 bytes, not 1056\n"},
        {"a 3 KB key",
         {"check", "--rules", "keyed/a.pkr"},
         2,
         "",
         "pelkar-level: keyed/pelkar.toml:1: unknown key '" + kExcerpt + "'\n"},
        {"a 3 KB key in show",
         {"show", "keyed/a.pkr"},
         2,
         "",
         "pelkar-level: keyed/pelkar.toml:1: unknown key '" + kExcerpt + "'\n"},
        {"a usage error",
         {"chec\x1b[2Jk"},
         2,
         "",
         "pelkar-level: unknown command 'chec\\x1b[2Jk'\nTry 'pelkar-level --help' for more "
         "information.\n"},
    };
    // Output marked "*" is left unchecked; the status and the error stream are compared in every
    // case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandResult result = run(c.arguments);
        EXPECT_EQ(result.status, c.status);
        if (c.output != "*") {
            EXPECT_EQ(result.output, c.output);
        }
        EXPECT_EQ(result.errors, c.errors);
    }
}

// No field of stats --csv is one a spreadsheet runs (=, +, -, @ first get a '); commas, quotes
// and line ends are quoted as RFC 4180 says. A name with a line break or another control
// character is refused where the project file is read, so that no command writes it.
TEST_F(ToolGame, StatsCsvRunsNothingAndNamesStayOnTheirLine) {
    // The tile names start with each of =, +, - and @, and type 4's TOML string decodes to a, "b",
    // with a comma and quotes.
    write("pelkar.toml", "[tiles]\n0 = \"=SUM(A1:A9)\"\n1 = \"+1\"\n2 = \"-2\"\n3 = \"@start\"\n"
                         "4 = \"a, \\\"b\\\"\"\n");
    // File names get the same treatment as tile names: a leading = or @ gains a '. Then @x, y.pkr
    // is quoted for its comma, giving "'@x, y.pkr"; the quotes inside a quoted field are doubled.
    write("=1+2.pkr", Drawn({"1"}));
    write("@x, y.pkr", Drawn({"2"}));
    write("plain.pkr", Drawn({"3"}));
    const CommandResult csv = run({"stats", "--csv", "=1+2.pkr", "@x, y.pkr", "plain.pkr"});
    EXPECT_EQ(csv.status, 0) << csv.errors;
    EXPECT_EQ(csv.output, "level,'=SUM(A1:A9),'+1,'-2,'@start,\"a, \"\"b\"\"\",other\n"
                          "'=1+2.pkr,263,1,0,0,0,0\n"
                          "\"'@x, y.pkr\",263,0,1,0,0,0\n"
                          "plain.pkr,263,0,0,1,0,0\n");
    const struct {
        const char* name;
        std::string tiles;
        std::string errors;
    } names[] = {
        {"a line break", "3 = \"sta\\nrt\"",
         "pelkar-level: pelkar.toml:2: the name of tile type 3, \"sta\\nrt\", holds a control "
         "character (\\n)\n"},
        {"a carriage return", "3 = \"start\\r\"",
         "pelkar-level: pelkar.toml:2: the name of tile type 3, \"start\\r\", holds a control "
         "character (\\r)\n"},
        {"a tab first", "3 = \"\\tstart\"",
         "pelkar-level: pelkar.toml:2: the name of tile type 3, \"\\tstart\", holds a control "
         "character (\\t)\n"},
        {"an escape", "3 = \"\\u001b[2J\"",
         "pelkar-level: pelkar.toml:2: the name of tile type 3, \"\\x1b[2J\", holds a control "
         "character (\\x1b)\n"},
    };
    for (const auto& c : names) {
        SCOPED_TRACE(c.name);
        write("pelkar.toml", "[tiles]\n" + c.tiles + "\n");
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"stats", "--csv", "plain.pkr"},
              std::vector<std::string>{"show", "plain.pkr"}}) {
            // stats --csv and show both stop with status 2 and print nothing, so no part of a
            // table or level text goes out before the refusal.
            const CommandResult result = run(arguments);
            EXPECT_EQ(result.status, 2) << arguments[0];
            EXPECT_EQ(result.output, "") << arguments[0];
            EXPECT_EQ(result.errors, c.errors) << arguments[0];
        }
    }
}

} // namespace
