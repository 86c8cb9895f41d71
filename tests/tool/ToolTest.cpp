// pelkar-level run as a program, the way users, CI scripts and git run it: its output, its
// messages on standard error, its exit statuses and the files it writes or leaves alone, with no
// display at all.
#include "ChildProcess.h"
#include "PngPicture.h"
#include "RgbImage.h"

#include "level/LevelFile.h"
#include "level/LevelText.h"
#include "level/RecoveryCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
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

// The program built here, or another build of it that PELKAR_LEVEL_PROGRAM names: the Windows
// build runs these tests against its pelkar-level.exe through a script that starts it in Wine.
std::string ToolPath() {
    // An empty PELKAR_LEVEL_PROGRAM counts as unset, so only a non-empty value replaces TOOL_PATH,
    // the program named at build time.
    const char* other = std::getenv("PELKAR_LEVEL_PROGRAM");
    return other != nullptr && *other != '\0' ? other : TOOL_PATH;
}
// Read once, when the test program starts, so every test, the ToolBinary ones included, runs the
// same program.
const std::string kTool = ToolPath();

// The cells as a level file's bytes.
std::string LevelFile(const std::vector<std::int32_t>& cells) {
    // Always 264 cells of four bytes, 1056 bytes in all, each value low byte first: 9 gives 09 00
    // 00 00 and -1 gives four 0xff bytes.
    std::string bytes;
    for (int cell = 0; cell < 264; ++cell) {
        // Cells past the end of the vector are written as 0, so LevelFile({}) is the all-zero
        // level, and cells past 264 are dropped. The cast to unsigned keeps the shifts defined for
        // negative values: INT_MIN becomes 0x80000000, written 00 00 00 80.
        const auto value = static_cast<std::uint32_t>(
            cell < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(cell)] : 0);
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((value >> shift) & 0xff);
    }
    return bytes;
}

// A 264-cell level that is zero except at the given cells, each of which must lie in 0 to 263; if
// a cell is given twice, the later value wins.
std::vector<std::int32_t> Cells(std::initializer_list<std::pair<int, std::int32_t>> set) {
    // Sized to the whole level here, so LevelFile never pads what Cells returns.
    std::vector<std::int32_t> cells(264, 0);
    for (const auto& [cell, value] : set)
        cells[static_cast<std::size_t>(cell)] = value;
    return cells;
}

// The environment of a machine with no display: no X, no Wayland, no SDL driver chosen.
const std::map<std::string, std::optional<std::string>> kNoDisplay{
    {"DISPLAY", std::nullopt},
    {"WAYLAND_DISPLAY", std::nullopt},
    {"SDL_VIDEODRIVER", std::nullopt},
    {"XDG_SESSION_TYPE", std::nullopt}};

// Each test gets a fresh temporary folder and runs the program with that folder as its working
// folder, so the relative names the tests pass resolve inside it.
class Tool : public testing::Test {
protected:
    // The program runs as argv[0], followed by the given words, with the kNoDisplay environment,
    // so no test depends on a display being present.
    CommandResult run(std::vector<std::string> arguments) {
        LaunchOptions options;
        options.arguments = {kTool};
        // The arguments are appended after the program path, so run({}) starts the program with no
        // command at all.
        options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
        options.environment = kNoDisplay;
        options.workingFolder = folder.path();
        return window_test::runCommand(options);
    }
    // A shell command line in the folder, with $TOOL naming the program.
    CommandResult shell(const std::string& script) {
        // Goes through /bin/sh so that tests can use pipes, redirection, ulimit, git and mkfifo
        // around the program.
        LaunchOptions options;
        options.arguments = {"/bin/sh", "-c", script};
        options.environment = kNoDisplay;
        // Scripts quote "$TOOL", so a program path containing spaces still works as a single word.
        options.environment["TOOL"] = kTool;
        options.workingFolder = folder.path();
        return window_test::runCommand(options);
    }
    // The result is a string path inside the folder; a name with a slash reaches into subfolders,
    // as with tilesets/broken.tsx.
    std::string file(const std::string& name) const { return folder / name; }
    void write(const std::string& name, const std::string& bytes) {
        writeWholeFile(file(name), bytes);
    }

    // show piped into from-text gives back the very same bytes.
    void expectRoundTrip(const std::string& bytes, const std::string& what) {
        // The level under test always goes into a.pkr, overwriting the one from the previous call.
        write("a.pkr", bytes);
        // Without this removal, a b.pkr left by an earlier call could match the bytes even if
        // from-text wrote nothing this time.
        fs::remove(file("b.pkr"));
        // Without pipefail, the status of the pipeline is that of from-text alone. A failing show
        // therefore shows up as wrong or missing bytes in b.pkr rather than as a nonzero status.
        const CommandResult result = shell("\"$TOOL\" show a.pkr | \"$TOOL\" from-text - -o b.pkr");
        EXPECT_EQ(result.status, 0) << what << ": " << result.errors;
        // The comparison is done with == inside EXPECT_TRUE, so a failure prints only the message
        // and not the 1056 binary bytes.
        EXPECT_TRUE(readWholeFile(file("b.pkr")) == bytes) << what << " did not come back";
    }

    // Every path the fixture hands out lies in this folder, one per test.
    window_test::TemporaryFolder folder{"pelkar-tool-test"};
};

// The tests that hold for the POSIX program only (the Windows tests run Tool.* and ToolMaps.*).
class ToolOnPosix : public Tool {};
// export, import and tiled-extension: a suite of their own, which the Windows tests run apart.
class ToolMaps : public Tool {};

// Round-trips fixed levels that cover each tile type, values outside 0 to 4 and both int32
// extremes, then ten random levels.
TEST_F(Tool, ShowThenFromTextGivesBackTheLevelByteForByte) {
    std::vector<std::int32_t> everyType(264), mixed(264);
    for (int cell = 0; cell < 264; ++cell) {
        // Cycles through 0 to 4, so each tile type appears in every row; cell 7, for example,
        // holds 2.
        everyType[static_cast<std::size_t>(cell)] = cell % 5;
        const std::int32_t values[] = {0, 9, -1, INT_MIN, INT_MAX, 1, 4, 100000};
        // Cycles through eight values: cell 3 holds INT_MIN, cell 11 holds INT_MIN again, and cell
        // 4 holds INT_MAX.
        mixed[static_cast<std::size_t>(cell)] = values[cell % 8];
    }
    // The {} entry for "zeros" relies on LevelFile padding with 0 to give the all-zero level.
    const struct {
        const char* name;
        std::vector<std::int32_t> cells;
    } levels[] = {{"zeros", {}},
                  {"every type", everyType},
                  {"9", std::vector<std::int32_t>(264, 9)},
                  {"-1", std::vector<std::int32_t>(264, -1)},
                  {"INT_MIN", std::vector<std::int32_t>(264, INT_MIN)},
                  {"INT_MAX", std::vector<std::int32_t>(264, INT_MAX)},
                  {"mixed", mixed}};
    for (const auto& level : levels)
        expectRoundTrip(LevelFile(level.cells), level.name);

    const char* given = std::getenv("PELKAR_SEED");
    // Setting PELKAR_SEED replays the same random levels. A value that is not a number gives seed
    // 0 through strtoull, and otherwise random_device picks the seed.
    const std::uint64_t seed = given ? std::strtoull(given, nullptr, 10) : std::random_device{}();
    // The seed is printed so that a failing run can be repeated with PELKAR_SEED set to it.
    std::cout << "random levels through the program: PELKAR_SEED=" << seed << "\n";
    std::mt19937_64 random(seed);
    for (int run = 0; run < 10; ++run) {
        // 1056 random bytes make 264 arbitrary int32 values. Since show writes any value that is
        // not a tile type as {n}, each of them must survive the round trip.
        std::string bytes(1056, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(random() & 0xff);
        expectRoundTrip(bytes, "random level " + std::to_string(run) +
                                   " of PELKAR_SEED=" + std::to_string(seed));
    }
}

TEST_F(Tool, ShowWritesOneLinePerRowAfterTheHeader) {
    // Cell 25 is row 2, column 2 (25 = 24 + 1), and cell 263 is the last cell of row 11.
    write("a.pkr", LevelFile(Cells({{0, 1}, {25, 9}, {263, -1}})));
    const CommandResult result = run({"show", "a.pkr"});
    ASSERT_EQ(result.status, 0) << result.errors;
    std::istringstream lines(result.output);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);)
        rows.push_back(line);
    // One header line and then the 11 rows, with no blank line after the last row.
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(
        rows[0],
        "# pelkar level: 11 rows of 24 cells; . empty, 1-4 tile types, {n} any other value n");
    EXPECT_EQ(rows[1], "1" + std::string(23, '.'));
    // Row 2 starts with the dot of cell 24 and then {9}, so a row holds 24 cells but may be longer
    // than 24 characters.
    EXPECT_EQ(rows[2], ".{9}" + std::string(22, '.'));
    EXPECT_EQ(rows[11], std::string(23, '.') + "{-1}");
}

// Every malformed text: where the reader stops and why, in-process and through the program,
// which then writes nothing.
TEST_F(Tool, FromTextRefusesMalformedTextNamingLineAndColumn) {
    // Every case below is built from valid 24-dot rows, so that each case breaks exactly one rule.
    const std::string row(24, '.');
    // Ten valid rows, one short of a level, each ending in a newline.
    const std::string rows10 = [&] {
        std::string text;
        for (int i = 0; i < 10; ++i)
            text += row + "\n";
        return text;
    }();
    const struct {
        const char* name;
        std::string text;
        int line;
        int column;
        std::string reason;
    } cases[] = {
        {"empty text", "", 1, 1, "0 rows, not 11"},
        {"ten rows", "# header\n" + rows10, 12, 1, "10 rows, not 11"},
        {"twelve rows", rows10 + row + "\n" + row + "\n", 12, 1, "more than 11 rows"},
        {"blank line among rows", row + "\n\n" + rows10, 2, 1, "row 2 has 0 cells, not 24"},
        {"short row", row.substr(1) + "\n" + rows10, 1, 24, "row 1 has 23 cells, not 24"},
        {"long row", rows10 + row + "1\n", 11, 25, "more than 24 cells in row 11"},
        {"zero is a dot", "0" + row.substr(1) + "\n" + rows10, 1, 1,
         "'0' is not a cell (. 1 2 3 4 or {number})"},
        {"tile type 5", rows10 + "...5" + row.substr(4) + "\n", 11, 4,
         "'5' is not a cell (. 1 2 3 4 or {number})"},
        {"space in a row", ". " + row.substr(2) + "\n" + rows10, 1, 2,
         "byte 0x20 is not a cell (. 1 2 3 4 or {number})"},
        {"trailing space", row + " \n" + rows10, 1, 25, "more than 24 cells in row 1"},
        {"unclosed brace", "{12" + row.substr(1) + "\n" + rows10, 1, 4,
         "'.' where a digit or '}' is expected"},
        {"brace at the end", row.substr(1) + "{\n" + rows10, 1, 24, "'{' without '}'"},
        {"empty braces", "{}" + row.substr(1) + "\n" + rows10, 1, 2,
         "'}' where a digit is expected"},
        {"plus sign", "{+1}" + row.substr(1) + "\n" + rows10, 1, 2,
         "'+' where a digit is expected"},
        {"above INT_MAX", "{2147483648}" + row.substr(1) + "\n" + rows10, 1, 2,
         "2147483648 is outside -2147483648 to 2147483647"},
        {"below INT_MIN", "{-2147483649}" + row.substr(1) + "\n" + rows10, 1, 2,
         "-2147483649 is outside -2147483648 to 2147483647"},
        {"a binary level", LevelFile({}), 1, 1, "byte 0x00 is not a cell (. 1 2 3 4 or {number})"},
        {"a number of 100,000 digits",
         "{" + std::string(100000, '7') + "}" + row.substr(1) + "\n" + rows10, 1, 2,
         std::string(40, '7') + "\u2026 is outside -2147483648 to 2147483647"},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.name);
        // The same text goes first to the in-process reader, which must throw LevelTextError; if
        // it returns instead, the case is reported as accepted.
        try {
            level::LevelFromText(bad.text);
            ADD_FAILURE() << "accepted";
        } catch (const level::LevelTextError& error) {
            EXPECT_EQ(error.line(), bad.line);
            EXPECT_EQ(error.column(), bad.column);
            EXPECT_EQ(error.reason(), bad.reason);
        }
        // Then the same text goes through the program, which must report it as FILE:LINE:COLUMN:
        // reason on standard error with status 1.
        write("bad.txt", bad.text);
        const CommandResult result = run({"from-text", "bad.txt", "-o", "out.pkr"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.errors, "pelkar-level: bad.txt:" + std::to_string(bad.line) + ":" +
                                     std::to_string(bad.column) + ": " + bad.reason + "\n");
        EXPECT_EQ(result.output, "");
        // Nothing written: not the level, not a temporary file beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()),
                  1);
    }
}

TEST_F(Tool, CheckReportsEachProblemAndExitsZeroOneOrTwo) {
    // Cells 0 to 3 hold tile types 1 to 4, so the level is valid.
    write("good.pkr", LevelFile(Cells({{0, 1}, {1, 2}, {2, 3}, {3, 4}})));
    // Short by one byte, at 1055; long.pkr holds 2000 bytes, which is still small enough to be
    // read and reported as a wrong size.
    write("short.pkr", LevelFile({}).substr(0, 1055));
    write("long.pkr", std::string(2000, '\0'));
    write("nine.pkr", LevelFile(Cells({{5, 9}})));
    // Cell 30 is row 2, column 7 (30 = 24 + 6), and cell 263 is row 11, column 24. Each bad cell
    // gets a line of its own.
    write("odd.pkr", LevelFile(Cells({{30, -1}, {263, INT_MIN}})));
    // A folder given as a level is reported as "File access denied", with status 2.
    fs::create_directory(file("folder"));
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string output;
        std::string errors;
    } cases[] = {
        {{"good.pkr"}, 0, "", ""},
        {{"short.pkr"}, 1, "short.pkr: 1055 bytes, not 1056\n", ""},
        {{"long.pkr"}, 1, "long.pkr: 2000 bytes, not 1056\n", ""},
        {{"nine.pkr"}, 1, "nine.pkr: row 1, column 6, cell 5: 9 is not a tile type (0 to 4)\n", ""},
        {{"odd.pkr"},
         1,
         "odd.pkr: row 2, column 7, cell 30: -1 is not a tile type (0 to 4)\n"
         "odd.pkr: row 11, column 24, cell 263: -2147483648 is not a tile type (0 to 4)\n",
         ""},
        {{"--allow-other", "nine.pkr", "odd.pkr"}, 0, "", ""},
        {{"missing.pkr"}, 2, "", "pelkar-level: missing.pkr: File not found\n"},
        {{"folder"}, 2, "", "pelkar-level: folder: File access denied\n"},
        {{"good.pkr", "nine.pkr", "good.pkr"},
         1,
         "nine.pkr: row 1, column 6, cell 5: 9 is not a tile type (0 to 4)\n",
         ""},
        {{"missing.pkr", "short.pkr"},
         2,
         "short.pkr: 1055 bytes, not 1056\n",
         "pelkar-level: missing.pkr: File not found\n"},
        {{},
         2,
         "",
         "pelkar-level: missing level file operand\n"
         "Try 'pelkar-level --help' for more information.\n"},
        {{"--strict", "good.pkr"},
         2,
         "",
         "pelkar-level: unrecognized option '--strict'\n"
         "Try 'pelkar-level --help' for more information.\n"},
    };
    for (const auto& check : cases) {
        // Each case is run as "check" followed by its arguments; the argument list is also printed
        // to label any failure.
        std::vector<std::string> arguments{"check"};
        arguments.insert(arguments.end(), check.arguments.begin(), check.arguments.end());
        SCOPED_TRACE(testing::PrintToString(arguments));
        const CommandResult result = run(arguments);
        EXPECT_EQ(result.status, check.status);
        EXPECT_EQ(result.output, check.output);
        EXPECT_EQ(result.errors, check.errors);
    }
    // A level on standard input.
    EXPECT_EQ(shell("\"$TOOL\" check - < nine.pkr").output,
              "(standard input): row 1, column 6, cell 5: 9 is not a tile type (0 to 4)\n");
}

TEST_F(Tool, DiffListsTheCellsThatDifferAndExitsLikeDiff) {
    // Against b.pkr, cell 0 is equal and is not listed; cells 5, 24 and 263 differ, and each is
    // listed with A's value, then "->", then B's value.
    write("a.pkr", LevelFile(Cells({{0, 1}, {5, 9}, {263, 4}})));
    write("b.pkr", LevelFile(Cells({{0, 1}, {5, 2}, {24, -1}, {263, 0}})));
    write("short.pkr", "abc");
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string output;
        std::string errors;
    } cases[] = {
        {{"a.pkr", "a.pkr"}, 0, "", ""},
        {{"a.pkr", "b.pkr"},
         1,
         "row 1, column 6, cell 5: 9 -> 2\n"
         "row 2, column 1, cell 24: 0 -> -1\n"
         "row 11, column 24, cell 263: 4 -> 0\n",
         ""},
        {{"a.pkr", "missing.pkr"}, 2, "", "pelkar-level: missing.pkr: File not found\n"},
        {{"short.pkr", "a.pkr"}, 2, "", "pelkar-level: short.pkr: 3 bytes, not 1056\n"},
        {{"a.pkr"},
         2,
         "",
         "pelkar-level: missing level file operands: A B\n"
         "Try 'pelkar-level --help' for more information.\n"},
    };
    for (const auto& diff : cases) {
        std::vector<std::string> arguments{"diff"};
        arguments.insert(arguments.end(), diff.arguments.begin(), diff.arguments.end());
        SCOPED_TRACE(testing::PrintToString(arguments));
        const CommandResult result = run(arguments);
        EXPECT_EQ(result.status, diff.status);
        EXPECT_EQ(result.output, diff.output);
        EXPECT_EQ(result.errors, diff.errors);
    }
    // "-" takes level A from standard input; a.pkr and b.pkr differ, so the status is 1.
    EXPECT_EQ(shell("\"$TOOL\" diff - b.pkr < a.pkr").status, 1);
}

// The tile pictures at their cells, black for the empty tile and for values that are not tile
// types, the grid lines between; --scale makes each pixel a square; '-' writes to standard output.
TEST_F(Tool, RenderDrawsTheGridAreaAsAPng) {
    // Cells 1 (9) and 3 (-1) hold values that are not tile types, and cell 4 is the empty type 0;
    // all three must render black.
    write("a.pkr", LevelFile(Cells({{0, 1}, {1, 9}, {2, 2}, {3, -1}, {263, 4}})));
    ASSERT_EQ(run({"render", "a.pkr", "-o", "a.png"}).status, 0);
    const RgbImage picture = tool_test::readPng(file("a.png"));
    // 780 x 260 pixels, which is less than 24 x 32 by 11 x 23, so the last column and the last row
    // of cells are cut off.
    ASSERT_EQ(picture.width(), 780);
    ASSERT_EQ(picture.height(), 260);
    const fs::path assets{ASSETS_FOLDER};
    const RgbImage typ1 = window_test::readBmp(assets / "typ1.bmp");
    const RgbImage typ2 = window_test::readBmp(assets / "typ2.bmp");
    const RgbImage typ4 = window_test::readBmp(assets / "typ4.bmp");
    // Counts the pixels of a cell that differ from its tile picture, or from black when tile is
    // null. Pixels 1 to 30 across and 1 to 21 down are compared, leaving out each tile's first row
    // and column.
    const auto showsTile = [&](int cellX, int cellY, const RgbImage* tile) {
        // The 31 x 22 picture sits at (16 + 32 column, 11 + 23 row); the area ends at 780 x 260,
        // cutting off the right of the last column and the bottom of the last row.
        const int left = 16 + 32 * cellX, top = 11 + 23 * cellY;
        int wrong = 0;
        // For cell (23, 10), left = 752 and top = 241, so x stops at 27 and y stops at 18, giving
        // the last pixel of the area, (779, 259).
        for (int y = 1; y < 22 && top + y < 260; ++y)
            for (int x = 1; x < 31 && left + x < 780; ++x)
                if (!window_test::sameOnScreen(picture.at(left + x, top + y),
                                               tile ? tile->at(x, y) : window_test::black))
                    ++wrong;
        return wrong;
    };
    EXPECT_EQ(showsTile(0, 0, &typ1), 0);
    EXPECT_EQ(showsTile(1, 0, nullptr), 0) << "9 is drawn as empty";
    EXPECT_EQ(showsTile(2, 0, &typ2), 0);
    EXPECT_EQ(showsTile(3, 0, nullptr), 0) << "-1 is drawn as empty";
    EXPECT_EQ(showsTile(4, 0, nullptr), 0);
    EXPECT_EQ(showsTile(23, 10, &typ4), 0);
    EXPECT_EQ(picture.at(0, 0), window_test::black);
    // x = 16 + 32 * 5 = 176 is the first pixel column of cell 5, and y = 40 lies in row 1 (top
    // 34); exact grey is expected there.
    EXPECT_EQ(picture.at(16 + 32 * 5, 40), (window_test::Rgb{148, 146, 148}))
        << "a grid line, as the 16-bit screen shows grey 145";
    EXPECT_EQ(picture.at(700, 259), window_test::black);

    // The long --output option, written after the operand, with "-" sending the PNG bytes to
    // standard output.
    const CommandResult scaled = run({"render", "--scale=3", "a.pkr", "--output", "-"});
    ASSERT_EQ(scaled.status, 0) << scaled.errors;
    const RgbImage large = tool_test::decodePng(scaled.output);
    ASSERT_EQ(large.width(), 2340);
    ASSERT_EQ(large.height(), 780);
    // Every pixel of the scaled picture must equal, exactly, the pixel at the integer-divided
    // position: (5, 8) maps to (1, 2).
    int wrong = 0;
    for (int y = 0; y < large.height(); ++y)
        for (int x = 0; x < large.width(); ++x)
            wrong += !(large.at(x, y) == picture.at(x / 3, y / 3));
    EXPECT_EQ(wrong, 0);

    // Scales of 0, 17, a word and an empty string are each refused with status 2, and no b.png is
    // created.
    for (const char* scale : {"0", "17", "x", ""}) {
        const CommandResult refused = run({"render", "a.pkr", "-o", "b.png", "--scale", scale});
        EXPECT_EQ(refused.status, 2) << scale;
        EXPECT_FALSE(fs::exists(file("b.png")));
    }
    // A level of the wrong size is reported by name and byte count, and nothing is drawn for it.
    write("short.pkr", "abc");
    EXPECT_EQ(run({"render", "short.pkr", "-o", "b.png"}).errors,
              "pelkar-level: short.pkr: 3 bytes, not 1056\n");
    EXPECT_FALSE(fs::exists(file("b.png")));
}

// File names outside the ANSI code page of Windows reach every command whole, to read and to
// write, and come back whole in its messages. On Windows the C runtime's argv carries them in
// that code page: as '?' (no file at all) or, by best fit, as another file's name ("Laka.pkr",
// a different level in the same folder, for "Łąka.pkr").
TEST_F(Tool, NamesOutsideTheAnsiCodePageReachEveryCommand) {
    // Cell 30 holds 9, so check must report that cell under the exact name it was given.
    const std::string level = LevelFile(Cells({{0, 1}, {30, 9}}));
    // Laka.pkr holds a different level, so a command that read it in place of Łąka.pkr would give
    // different show output and a different picture.
    write("Laka.pkr", LevelFile(Cells({{0, 2}})));
    write("plain.pkr", level);
    // The text and the picture made from plain.pkr are the references every name must reproduce.
    const std::string text = run({"show", "plain.pkr"}).output;
    ASSERT_EQ(run({"render", "plain.pkr", "-o", "plain.png"}).status, 0);
    const std::string picture = readWholeFile(file("plain.png"));
    write("level.txt", text);
    const struct {
        std::string name;
        const char* what;
    } names[] = {
        {"Łąka.pkr", "Central European, whose best fit is Laka.pkr"},
        {"Tasó_ж.pkr", "Western and Cyrillic"},
        {"漢字 レベル.pkr", "CJK, with a space"},
        {"smile_🙂.pkr", "beyond the 16-bit range: two UTF-16 units"},
    };
    for (const auto& [name, what] : names) {
        SCOPED_TRACE(what);
        write(name, level);
        const CommandResult show = run({"show", name});
        EXPECT_EQ(show.status, 0) << show.errors;
        EXPECT_EQ(show.output, text);
        const CommandResult check = run({"check", name});
        EXPECT_EQ(check.status, 1) << check.errors;
        EXPECT_EQ(check.output,
                  name + ": row 2, column 7, cell 30: 9 is not a tile type (0 to 4)\n");
        // A name that does not exist must come back whole in the message, including the "no "
        // added in front of it.
        const CommandResult missing = run({"check", "no " + name});
        EXPECT_EQ(missing.status, 2);
        EXPECT_EQ(missing.errors, "pelkar-level: no " + name + ": File not found\n");

        // Writes through from-text to a name that also contains those characters, then compares
        // the result with diff and by reading its bytes.
        const std::string copy = "copy of " + name;
        const CommandResult fromText = run({"from-text", "level.txt", "-o", copy});
        EXPECT_EQ(fromText.status, 0) << fromText.errors;
        EXPECT_TRUE(readWholeFile(file(copy)) == level) << copy;
        EXPECT_EQ(run({"diff", name, copy}).status, 0);
        // The --output=NAME form, with the output name built from the same characters.
        const CommandResult render = run({"render", name, "--output=" + name + ".png"});
        EXPECT_EQ(render.status, 0) << render.errors;
        EXPECT_TRUE(readWholeFile(file(name + ".png")) == picture) << name << ".png";
    }
    // After every name has been used, Laka.pkr still holds its own level, so no command wrote to
    // it in place of Łąka.pkr.
    EXPECT_TRUE(readWholeFile(file("Laka.pkr")) == LevelFile(Cells({{0, 2}})));
}

TEST_F(Tool, HelpAndVersionGoToStandardOutput) {
    const CommandResult help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    // Help goes to standard output with status 0, and nothing goes to standard error.
    EXPECT_TRUE(help.output.starts_with("Usage: pelkar-level COMMAND")) << help.output;
    EXPECT_EQ(help.errors, "");
    // Help asked for after a command prints the same text as the general help.
    EXPECT_EQ(run({"render", "--help"}).output, help.output);
    const CommandResult version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.output.starts_with("pelkar-level ")) << version.output;
    // With no command at all, the status is 2 and a usage message goes to standard error.
    const CommandResult none = run({});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.errors, "pelkar-level: missing command\n"
                           "Try 'pelkar-level --help' for more information.\n");
}

// The program cannot start video: it does not even import the SDL calls that would.
TEST(ToolBinary, ImportsNoCallThatStartsVideoOrAWindow) {
    LaunchOptions options;
    // Lists the dynamic symbols the program imports without defining them.
    options.arguments = {"nm", "-D", "--undefined-only", kTool};
    const CommandResult symbols = window_test::runCommand(options);
    ASSERT_EQ(symbols.status, 0) << symbols.errors;
    // png_create_write_struct must be listed, so an empty or failed listing cannot make the checks
    // below pass.
    ASSERT_NE(symbols.output.find("png_create_write_struct"), std::string::npos) << symbols.output;
    for (const char* call : {"SDL_Init", "SDL_InitSubSystem", "SDL_VideoInit", "SDL_CreateWindow",
                             "SDL_CreateRenderer", "SDL_GetWindowSurface", "TTF_Init"}) {
        // Matching " name\n" and " name@" finds unversioned and versioned imports while keeping
        // SDL_Init from matching SDL_InitSubSystem.
        EXPECT_EQ(symbols.output.find(std::string(" ") + call + "\n"), std::string::npos) << call;
        EXPECT_EQ(symbols.output.find(std::string(" ") + call + "@"), std::string::npos) << call;
    }
}

// Nor does it load any display library: a machine without SDL, FreeType or X11 runs it.
TEST(ToolBinary, LoadsNoDisplayLibrary) {
    LaunchOptions options;
    // ldd lists the shared libraries the program loads, including those it loads indirectly.
    options.arguments = {"ldd", kTool};
    const CommandResult libraries = window_test::runCommand(options);
    ASSERT_EQ(libraries.status, 0) << libraries.errors;
    // libpng must appear, which proves the listing is real before its absences are counted.
    ASSERT_NE(libraries.output.find("libpng"), std::string::npos) << libraries.output;
    for (const char* library : {"libSDL2", "libfreetype", "libX11", "libxcb", "libwayland"})
        EXPECT_EQ(libraries.output.find(library), std::string::npos) << libraries.output;
}

// With the git set-up of docs/level-tool.md, a level changed in one cell shows as one changed row.
TEST_F(Tool, GitDiffShowsOneChangedCellAsOneChangedRow) {
    // Routes every .pkr file through the textconv driver named pkr.
    write(".gitattributes", "*.pkr diff=pkr\n");
    write("level.pkr", LevelFile(Cells({{0, 1}, {100, 3}})));
    // Inside the double quotes the shell expands $TOOL as the config is written, so git stores the
    // program's full path followed by "show".
    const CommandResult setUp =
        shell("git init -q . && git config user.email t@example.com && git config user.name t && "
              "git config diff.pkr.textconv \"$TOOL show\" && git add . && git commit -qm level");
    ASSERT_EQ(setUp.status, 0) << setUp.errors;
    // Cell 77 is row 4, column 6 (77 = 72 + 5), so exactly one text row of the level changes.
    write("level.pkr", LevelFile(Cells({{0, 1}, {100, 3}, {77, 2}})));
    // git diff exits 0 whether or not there are changes, so the status only tells whether git ran;
    // -U0 leaves out context lines.
    const CommandResult diff = shell("git diff --no-color -U0");
    ASSERT_EQ(diff.status, 0) << diff.errors;
    std::vector<std::string> removed, added;
    std::istringstream lines(diff.output);
    for (std::string line; std::getline(lines, line);) {
        // The "---" and "+++" file headers are skipped, leaving only the removed and added rows.
        if (line.starts_with("-") && !line.starts_with("---"))
            removed.push_back(line);
        if (line.starts_with("+") && !line.starts_with("+++"))
            added.push_back(line);
    }
    EXPECT_EQ(removed, std::vector<std::string>{"-" + std::string(24, '.')}) << diff.output;
    EXPECT_EQ(added,
              std::vector<std::string>{"+" + std::string(5, '.') + "2" + std::string(18, '.')})
        << diff.output;
}

// export then import gives back every level, in each format; CSV is the values as stored.
TEST_F(ToolMaps, ExportThenImportGivesBackTheLevelInEachFormat) {
    std::vector<std::int32_t> mixed(264);
    for (int cell = 0; cell < 264; ++cell) {
        // Nine values in a cycle, so the same value repeats every nine cells across the row ends.
        const std::int32_t values[] = {0, 9, -1, INT_MIN, INT_MAX, 1, 4, 2, 3};
        mixed[static_cast<std::size_t>(cell)] = values[cell % 9];
    }
    // The all-zero level and the mixed one, each through all four formats.
    for (const auto& cells : {std::vector<std::int32_t>{}, mixed}) {
        write("a.pkr", LevelFile(cells));
        // a.CSV shows that an upper-case extension still selects the CSV format.
        for (const char* map : {"a.tmx", "a.tmj", "a.json", "a.CSV"}) {
            SCOPED_TRACE(map);
            // Both steps must succeed before the bytes are compared, or the remaining formats are
            // skipped.
            const CommandResult exported = run({"export", "a.pkr", "-o", map});
            ASSERT_EQ(exported.status, 0) << exported.errors;
            const CommandResult imported = run({"import", map, "-o", "b.pkr"});
            ASSERT_EQ(imported.status, 0) << imported.errors;
            EXPECT_TRUE(readWholeFile(file("b.pkr")) == LevelFile(cells));
        }
    }
    // Export also writes pelkar-tiles.png next to the map.
    EXPECT_TRUE(fs::exists(file("pelkar-tiles.png"))) << "the tileset picture beside the map";
    const std::string csv = readWholeFile(file("a.CSV"));
    // The CSV holds the stored values in cell order, including values that are not tile types,
    // with no translation to tile ids.
    EXPECT_TRUE(csv.starts_with("0,9,-1,-2147483648,2147483647,1,4,2,3,0,9,")) << csv;
    // One newline per row, 11 in all.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 11);
    // import writes the level to standard output through "-o -", and cmp compares it with a.pkr,
    // which at this point holds the mixed level.
    EXPECT_EQ(shell("\"$TOOL\" import a.CSV -o - | cmp - a.pkr").status, 0);
}

// Every map or CSV file the level cannot hold: FILE: reason (and the line for CSV), status 1,
// and the target left as it was.
TEST_F(ToolMaps, ImportRefusesWhatTheLevelCannotHold) {
    // Cell 1 holds 9, so the exported maps carry a "cell 1" property, which some cases below edit.
    write("level.pkr", LevelFile(Cells({{0, 1}, {1, 9}})));
    ASSERT_EQ(run({"export", "level.pkr", "-o", "good.tmx"}).status, 0);
    ASSERT_EQ(run({"export", "level.pkr", "-o", "good.tmj"}).status, 0);
    ASSERT_EQ(run({"export", "level.pkr", "-o", "good.csv"}).status, 0);
    // Replaces the first match. If the exporter's text no longer contains the match, the case
    // fails here instead of silently testing an unchanged map.
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const auto edited = [&](const std::string& name, const std::string& from,
                            const std::string& to) {
        return replaced(readWholeFile(file(name)), from, to);
    };
    // good.tmx with another <data> element.
    const auto withData = [&](const std::string& data) {
        std::string text = readWholeFile(file("good.tmx"));
        const std::size_t start = text.find("  <data"), end = text.find("</data>") + 7;
        return text.replace(start, end - start, data);
    };
    // One CSV row of 24 zero values.
    const std::string row = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n";
    std::string rows10;
    for (int i = 0; i < 10; ++i)
        rows10 += row;
    // good.tmx with its layer in XML encoding, the first cell's <tile> element `tile`.
    const auto withTile = [&](const std::string& tile) {
        std::string data = "<data>" + tile;
        for (int cell = 1; cell < 264; ++cell)
            data += "<tile/>";
        return withData(data + "</data>");
    };
    // An input far longer than any message should quote, and what a message quotes of it.
    const std::string longWord(100000, 'x'), longNumber(100000, '7');
    // Messages quote 40 characters of a long input and then the ellipsis U+2026.
    const std::string quotedWord = std::string(40, 'x') + "\u2026",
                      quotedNumber = std::string(40, '7') + "\u2026";
    // An external tileset that is not XML at its line 6, in a folder of its own.
    fs::create_directories(file("tilesets"));
    write("tilesets/broken.tsx", "<?xml version=\"1.0\"?>\n<tileset name=\"pelkar\"\n"
                                 " tilewidth=\"32\"\n tileheight=\"23\">\n <image/>\n <tile "
                                 "id=\"0\"><</tile>\n</tileset>\n");
    write("tilesets/broken.json", "{\"name\": \"pelkar\",\n \"tilewidth\": 32,,\n}");
    // Valid XML whose root is <map>, not <tileset>.
    write("tilesets/other.tsx", "<?xml version=\"1.0\"?>\n<map/>\n");
    // Each case is a file name, its content and the exact message expected after "pelkar-level: ".
    const struct {
        const char* name;
        std::string fileName;
        std::string content;
        std::string message;
    } cases[] = {
        {"not XML", "bad.tmx", "<map",
         "bad.tmx:1: the map is not XML: Error parsing start element tag"},
        {"not a map", "bad.tmx", "<tileset/>", "bad.tmx: not a TMX map (no <map> element)"},
        {"isometric", "bad.tmx", edited("good.tmx", "orthogonal", "isometric"),
         "bad.tmx: orientation 'isometric', not orthogonal"},
        {"small tiles", "bad.tmx",
         edited("good.tmx", "tilewidth=\"32\" tileheight=\"23\" infinite",
                "tilewidth=\"16\" tileheight=\"16\" infinite"),
         "bad.tmx: tiles of 16 x 16 pixels, not 32 x 23"},
        {"no layer", "bad.tmx",
         replaced(edited("good.tmx", "<layer ", "<imagelayer "), "</layer>", "</imagelayer>"),
         "bad.tmx: 0 tile layers, not 1"},
        {"short layer", "bad.tmx",
         edited("good.tmx", "<data encoding=\"csv\">\n2,0,", "<data encoding=\"csv\">\n2,"),
         "bad.tmx: layer data of 263 cells, not 264"},
        {"tile 5", "bad.tmx",
         edited("good.tmx", "<data encoding=\"csv\">\n2,", "<data encoding=\"csv\">\n7,"),
         "bad.tmx: tile 6 of tileset 'pelkar' at row 1, column 1 is not a tile type (0 to 4)"},
        {"zstd", "bad.tmx", withData("<data encoding=\"base64\" compression=\"zstd\">AAAA</data>"),
         "bad.tmx: layer compression 'zstd' is not read (zlib, gzip or none)"},
        {"not base64", "bad.tmx", withData("<data encoding=\"base64\">AA*A</data>"),
         "bad.tmx: layer data is not base64"},
        {"broken zlib", "bad.tmx",
         withData("<data encoding=\"base64\" compression=\"zlib\">AAAA</data>"),
         "bad.tmx: layer data is not complete compressed data"},
        {"base64 of 3 bytes", "bad.tmx", withData("<data encoding=\"base64\">AAAA</data>"),
         "bad.tmx: layer data is 3 bytes, not whole 32-bit tiles"},
        {"infinite", "bad.tmx", withData("<data encoding=\"csv\"><chunk x=\"0\" y=\"0\"/></data>"),
         "bad.tmx: an infinite map, not one of 24 x 11 cells"},
        {"missing tileset file", "bad.tmx",
         edited("good.tmx", "name=\"pelkar\"", "source=\"gone.tsx\""),
         "bad.tmx: tileset 'gone.tsx': File not found"},
        {"other tileset", "bad.tmx", edited("good.tmx", "name=\"pelkar\"", "name=\"forest\""),
         "bad.tmx: tile of tileset 'forest' at row 1, column 1 (cells are tiles of the 32 x 23 "
         "tileset 'pelkar')"},
        {"property of no cell", "bad.tmx",
         edited("good.tmx", "name=\"cell 1\"", "name=\"cell 264\""),
         "bad.tmx: property 'cell 264' names no cell (cell 0 to 263)"},
        {"not JSON", "bad.tmj", "{\"type\": ",
         "bad.tmj: the map is not JSON: parse error at line 1, column 10: syntax error while "
         "parsing value - unexpected end of "
         "input; expected '[', '{', or a literal"},
        {"JSON number out of range", "bad.tmj", "{\"type\": \"map\", \"width\": 3e53500}",
         "bad.tmj: the map is not JSON: number overflow parsing '3e53500'"},
        {"JSON not a map", "bad.json", "[1, 2]",
         "bad.json: not a Tiled JSON map (no \"type\": \"map\")"},
        {"JSON infinite", "bad.tmj", edited("good.tmj", "\"infinite\":false", "\"infinite\":true"),
         "bad.tmj: an infinite map, not one of 24 x 11 cells"},
        {"JSON tall", "bad.tmj",
         edited("good.tmj", "\"height\":11,\"infinite\"", "\"height\":12,\"infinite\""),
         "bad.tmj: map of 24 x 12 cells, not 24 x 11"},
        {"JSON negative tile", "bad.tmj", edited("good.tmj", "\"data\":[2,", "\"data\":[-2,"),
         "bad.tmj: layer data '-2' is not a tile id"},
        {"CSV ten rows", "bad.csv", rows10, "bad.csv:11: 10 rows, not 11"},
        {"CSV twelve rows", "bad.csv", rows10 + row + row, "bad.csv:12: more than 11 rows"},
        {"CSV short row", "bad.csv", "0,0\n" + rows10, "bad.csv:1: row 1 has 2 values, not 24"},
        {"CSV long row", "bad.csv", rows10 + "0," + row,
         "bad.csv:11: more than 24 values in row 11"},
        {"CSV word", "bad.csv", row + "x" + row.substr(1) + rows10.substr(row.size()),
         "bad.csv:2: 'x' is not a 32-bit whole number"},
        {"CSV above INT_MAX", "bad.csv", "2147483648" + row.substr(1) + rows10,
         "bad.csv:1: '2147483648' is not a 32-bit whole number"},
        {"CSV empty value", "bad.csv", "," + row.substr(1) + rows10,
         "bad.csv:1: '' is not a 32-bit whole number"},
        // Every encoding of a TMX layer refuses the same gids with the same reasons.
        {"XML negative gid", "bad.tmx", withTile("<tile gid=\"-3\"/>"),
         "bad.tmx: layer data '-3' is not a tile id"},
        {"CSV-encoded negative gid", "bad.tmx", withData("<data encoding=\"csv\">-3</data>"),
         "bad.tmx: layer data '-3' is not a tile id"},
        {"XML gid of a word", "bad.tmx", withTile("<tile gid=\"two\"/>"),
         "bad.tmx: layer data 'two' is not a tile id"},
        {"CSV-encoded gid of a word", "bad.tmx", withData("<data encoding=\"csv\">two,1</data>"),
         "bad.tmx: layer data 'two' is not a tile id"},
        {"XML gid above 32 bits", "bad.tmx", withTile("<tile gid=\"4294967296\"/>"),
         "bad.tmx: layer data '4294967296' is not a tile id"},
        {"CSV-encoded gid above 32 bits", "bad.tmx",
         withData("<data encoding=\"csv\">4294967296</data>"),
         "bad.tmx: layer data '4294967296' is not a tile id"},
        {"XML empty gid", "bad.tmx", withTile("<tile gid=\"\"/>"),
         "bad.tmx: layer data '' is not a tile id"},
        {"XML flipped tile", "bad.tmx", withTile("<tile gid=\"2147483650\"/>"),
         "bad.tmx: flipped or rotated tile at row 1, column 1"},
        {"base64 flipped tile", "bad.tmx",
         withData("<data encoding=\"base64\">AgAAgAAA" + std::string(1400, 'A') + "</data>"),
         "bad.tmx: flipped or rotated tile at row 1, column 1"},
        // Messages quote a short excerpt of the input, however long it is.
        {"CSV long word", "bad.csv", longWord + row.substr(1) + rows10,
         "bad.csv:1: '" + quotedWord + "' is not a 32-bit whole number"},
        {"long tile id", "bad.tmx", withData("<data encoding=\"csv\">" + longNumber + "</data>"),
         "bad.tmx: layer data '" + quotedNumber + "' is not a tile id"},
        {"long attribute", "bad.tmx", edited("good.tmx", "orthogonal", longWord),
         "bad.tmx: orientation '" + quotedWord + "', not orthogonal"},
        {"long excerpt cut before a character", "bad.tmx",
         edited("good.tmx", "orthogonal", std::string(39, 'x') + "\u00e9\u00e9"),
         "bad.tmx: orientation '" + std::string(39, 'x') + "\u2026', not orthogonal"},
        {"long tileset name", "bad.tmx",
         edited("good.tmx", "name=\"pelkar\"", "name=\"" + longWord + "\""),
         "bad.tmx: tile of tileset '" + quotedWord +
             "' at row 1, column 1 (cells are tiles of the 32 x 23 tileset 'pelkar')"},
        {"long property value", "bad.tmx",
         edited("good.tmx", "value=\"9\"", "value=\"" + longNumber + "\""),
         "bad.tmx: property 'cell 1': '" + quotedNumber + "' is not a 32-bit whole number"},
        {"JSON long string gid", "bad.tmj",
         edited("good.tmj", "\"data\":[2,", "\"data\":[\"" + longWord + "\","),
         "bad.tmj: layer data '\"" + quotedWord + "\"' is not a tile id"},
        {"JSON long number", "bad.tmj", "{\"type\": \"map\", \"width\": " + longNumber + "}",
         "bad.tmj: the map is not JSON: number overflow parsing '" + quotedNumber + "'"},
        {"JSON long bad token", "bad.tmj", "{\"type\": \"map\", \"width\": 1" + longWord + "}",
         "bad.tmj: the map is not JSON: parse error at line 1, column 27: syntax error while "
         "parsing object - invalid literal; last read: '1x'; expected '}'"},
        // An external tileset's own faults, at its name and line.
        {"tileset not XML", "bad.tmx",
         edited("good.tmx", "name=\"pelkar\"", "source=\"tilesets/broken.tsx\""),
         "tilesets/broken.tsx:6: the tileset is not XML: Could not determine tag type"},
        {"tileset not JSON", "bad.tmj",
         edited("good.tmj", "\"firstgid\":1,",
                "\"firstgid\":1,\"source\":\"tilesets/broken.json\","),
         "tilesets/broken.json: the tileset is not JSON: parse error at line 2, column 18: syntax "
         "error while parsing object key - unexpected ','; expected string literal"},
        {"tileset not a tileset", "bad.tmx",
         edited("good.tmx", "name=\"pelkar\"", "source=\"tilesets/other.tsx\""),
         "tilesets/other.tsx: not a TSX tileset (no <tileset> element)"},
    };
    // The target's bytes before each case; any partial write would change them.
    const std::string target = LevelFile(Cells({{5, 4}}));
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.name);
        // The input and the target are both rewritten before every case, so each case starts from
        // the same files.
        write(bad.fileName, bad.content);
        write("target.pkr", target);
        const CommandResult result = run({"import", bad.fileName, "-o", "target.pkr"});
        // A map that cannot be held is status 1, which sets it apart from the status 2 of usage
        // errors below.
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.errors, "pelkar-level: " + bad.message + "\n");
        EXPECT_TRUE(readWholeFile(file("target.pkr")) == target);
        // Each input is removed after its case, so the folder holds only what the next case
        // writes.
        fs::remove(file(bad.fileName));
    }
    // A .pkr file is not an import format, so this is a usage error with status 2, decided from
    // the file name alone.
    const CommandResult unknown = run({"import", "level.pkr", "-o", "x.pkr"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.errors, "pelkar-level: cannot tell the format of 'level.pkr' from its name "
                              "(.tmx, .tmj, .json or .csv)\n"
                              "Try 'pelkar-level --help' for more information.\n");
    // export refuses "-" as its output with status 2.
    EXPECT_EQ(run({"export", "level.pkr", "-o", "-"}).status, 2);
    EXPECT_FALSE(fs::exists(file("x.pkr")));
}

// Maps nested deeper than any level map goes, read with a stack of 1 MB, far less than the
// nesting would take were it followed by recursion: refused as FILE: reason, status 1.
TEST_F(ToolMaps, DeeplyNestedMapsAreRefusedWhateverTheStack) {
    // Cell 1 holds 9, so good.tmj has a "value":9 property that the last case replaces.
    write("level.pkr", LevelFile(Cells({{0, 1}, {1, 9}})));
    ASSERT_EQ(run({"export", "level.pkr", "-o", "good.tmj"}).status, 0);
    const std::string good = readWholeFile(file("good.tmj"));
    const auto repeated = [](const std::string& part, int times) {
        std::string text;
        text.reserve(part.size() * static_cast<std::size_t>(times));
        for (int time = 0; time < times; ++time)
            text += part;
        return text;
    };
    // A map header with the level's orthogonal size and tile size, so only the nesting is wrong in
    // each case.
    const std::string header = "<map orientation=\"orthogonal\" width=\"24\" height=\"11\" "
                               "tilewidth=\"32\" tileheight=\"23\">";
    // 400000 opening brackets, each one a level of nesting.
    const int deep = 400000;
    const struct {
        const char* name;
        std::string fileName;
        std::string content;
        std::string message;
    } cases[] = {
        {"TMX groups", "deep.tmx",
         header + repeated("<group>", 60000) + repeated("</group>", 60000) + "</map>",
         "deep.tmx: group layers nested more than 100 deep"},
        {"TMX groups just deep enough", "deep.tmx",
         header + repeated("<group>", 101) + "<layer/>" + repeated("</group>", 101) + "</map>",
         "deep.tmx: group layers nested more than 100 deep"},
        {"TMX groups as deep as may be, a layer in them", "deep.tmx",
         header + repeated("<group>", 100) + "<layer/>" + repeated("</group>", 100) + "</map>",
         "deep.tmx: tile layer without data"},
        {"JSON groups", "deep.tmj",
         "{\"type\":\"map\",\"layers\":" + repeated("[{\"type\":\"group\",\"layers\":", 30000) +
             "[]" + repeated("}]", 30000) + "}",
         "deep.tmj: group layers nested more than 100 deep"},
        {"JSON layer data", "deep.tmj",
         good.substr(0, good.find("\"data\":[") + 8) + repeated("[", deep) + repeated("]", deep) +
             "," + good.substr(good.find("\"data\":[") + 8),
         "deep.tmj: layer data '[\u2026' is not a tile id"},
        {"JSON property value", "deep.tmj",
         good.substr(0, good.find("\"value\":9")) + "\"value\":" + repeated("[", deep) +
             repeated("]", deep) + good.substr(good.find("\"value\":9") + 9),
         "deep.tmj: property 'cell 1': '[\u2026' is not a 32-bit whole number"},
    };
    const std::string target = LevelFile(Cells({{5, 4}}));
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.name);
        write(bad.fileName, bad.content);
        write("target.pkr", target);
        // ulimit -s 1024 sets the stack to 1024 KB for the program alone. A status of 1 with the
        // exact message shows that the program refused the map instead of crashing.
        const CommandResult result =
            shell("ulimit -s 1024 && \"$TOOL\" import " + bad.fileName + " -o target.pkr");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.errors, "pelkar-level: " + bad.message + "\n");
        EXPECT_TRUE(readWholeFile(file("target.pkr")) == target);
    }
}

// What no command may read or write: an input beyond its format's size, read no further; an
// output that is one of the inputs; a map written over a folder, a file no one may write or
// beside a tileset picture that cannot be written. Status 2, every file as it was.
TEST_F(ToolMaps, InputsTooLargeOutputsOverInputsAndUnwritableTargetsWriteNothing) {
    write("level.pkr", LevelFile(Cells({{0, 1}, {1, 9}})));
    ASSERT_EQ(run({"export", "level.pkr", "-o", "m.csv"}).status, 0);
    ASSERT_EQ(run({"export", "level.pkr", "-o", "m.tmx"}).status, 0);
    // Leaves no tileset picture in the folder, so the snapshot taken below holds only the files
    // these cases set up.
    fs::remove(file("pelkar-tiles.png"));
    std::string usesTileset = readWholeFile(file("m.tmx"));
    // Swaps the 13-character name="pelkar" for a reference to the external tileset t.tsx.
    usesTileset.replace(usesTileset.find("name=\"pelkar\""), 13, "source=\"t.tsx\"");
    write("uses.tmx", usesTileset);
    write("t.tsx", "<tileset name=\"pelkar\" tilewidth=\"32\" tileheight=\"23\"/>");
    write("huge.tsx", "");
    std::string usesHuge = usesTileset;
    // Points the copy at huge.tsx in place of t.tsx, the 5 characters replaced.
    usesHuge.replace(usesHuge.find("t.tsx"), 5, "huge.tsx");
    write("uses-huge.tmx", usesHuge);
    // A folder with a map's name, and below it a read-only file, both used as export targets that
    // cannot be written.
    fs::create_directory(file("folder.tmx"));
    write("read-only.tmj", "old");
    fs::permissions(file("read-only.tmj"), fs::perms::owner_read);
    // Folders standing where the script and the tileset picture would go, so those writes fail.
    fs::create_directories(file("half/pelkar.js"));
    fs::create_directories(file("pictures/pelkar-tiles.png"));
    // Sparse files of 2 GB, and files just over each limit.
    for (const char* name : {"huge.pkr", "huge.tmx", "huge.json", "huge.txt"})
        write(name, "");
    // resize_file on an empty file makes a 2 GB file without writing its bytes; the program must
    // refuse it without reading it.
    fs::resize_file(file("huge.pkr"), 2'000'000'000);
    fs::resize_file(file("huge.tmx"), 2'000'000'000);
    // One byte over 1 MB each, so these files are just over the limit for tilesets, JSON maps and
    // text.
    fs::resize_file(file("huge.tsx"), 1024 * 1024 + 1);
    fs::resize_file(file("huge.json"), 1024 * 1024 + 1);
    fs::resize_file(file("huge.txt"), 1024 * 1024 + 1);
    // 65537 bytes of zeros. Unlike the 2000-byte long.pkr of the check test, this is refused as
    // too large with status 2 instead of being reported as a wrong size.
    write("long.pkr", std::string(64 * 1024 + 1, '\0'));
    // Path to size for every entry in the folder, with 0 for folders, so new files, removed files
    // and changed sizes all show up as differences.
    const auto before = [&] {
        std::map<std::string, std::uintmax_t> sizes;
        for (const auto& entry : fs::recursive_directory_iterator(folder.path()))
            sizes[entry.path().string()] = entry.is_regular_file() ? entry.file_size() : 0;
        return sizes;
    }();
    const struct {
        std::vector<std::string> arguments;
        std::string errors;
    } cases[] = {
        {{"import", "huge.tmx", "-o", "out.pkr"}, "huge.tmx: too large"},
        {{"import", "huge.json", "-o", "out.pkr"}, "huge.json: too large"},
        {{"import", "uses-huge.tmx", "-o", "out.pkr"}, "huge.tsx: too large"},
        {{"show", "huge.pkr"}, "huge.pkr: too large"},
        {{"check", "huge.pkr"}, "huge.pkr: too large"},
        {{"check", "long.pkr"}, "long.pkr: too large"},
        {{"diff", "level.pkr", "huge.pkr"}, "huge.pkr: too large"},
        {{"export", "huge.pkr", "-o", "out.tmx"}, "huge.pkr: too large"},
        {{"from-text", "huge.txt", "-o", "out.pkr"}, "huge.txt: too large"},
        {{"import", "m.csv", "-o", "m.csv"}, "m.csv: is also an input; write the output elsewhere"},
        {{"import", "m.csv", "-o", "./m.csv"},
         "./m.csv: is also an input; write the output elsewhere"},
        {{"import", "uses.tmx", "-o", "t.tsx"},
         "t.tsx: is also an input; write the output elsewhere"},
        {{"from-text", "m.csv", "-o", "m.csv"},
         "m.csv: is also an input; write the output elsewhere"},
        {{"render", "level.pkr", "-o", "level.pkr"},
         "level.pkr: is also an input; write the output elsewhere"},
        {{"export", "level.pkr", "-o", "folder.tmx"}, "folder.tmx: File access denied"},
        {{"export", "level.pkr", "-o", "read-only.tmj"}, "read-only.tmj: File access denied"},
        {{"export", "level.pkr", "-o", "pictures/m.tmx"},
         "pictures/pelkar-tiles.png: File access denied"},
        {{"tiled-extension", "half"}, "half/pelkar.js: File access denied"},
    };
    // Every refusal must be status 2 with nothing on standard output and the folder unchanged: no
    // partial output, no temporary file and no new folder.
    for (const auto& refused : cases) {
        SCOPED_TRACE(testing::PrintToString(refused.arguments));
        const CommandResult result = run(refused.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.errors, "pelkar-level: " + refused.errors + "\n");
        EXPECT_EQ(result.output, "");
        std::map<std::string, std::uintmax_t> after;
        for (const auto& entry : fs::recursive_directory_iterator(folder.path()))
            after[entry.path().string()] = entry.is_regular_file() ? entry.file_size() : 0;
        EXPECT_EQ(after, before);
    }
    // m.csv still holds the export, in which cells 0 and 1 hold 1 and 9.
    EXPECT_TRUE(readWholeFile(file("m.csv")).starts_with("1,9,0,"));
    // An empty FOLDER operand is a usage error, with status 2.
    const CommandResult empty = run({"tiled-extension", ""});
    EXPECT_EQ(empty.status, 2);
    EXPECT_EQ(empty.errors, "pelkar-level: the FOLDER operand is empty\n"
                            "Try 'pelkar-level --help' for more information.\n");
}

// A map whose target is a FIFO: refused before anything is written, its tileset picture neither.
TEST_F(ToolOnPosix, ExportToAFifoWritesNoTilesetPicture) {
    write("level.pkr", LevelFile(Cells({{0, 1}})));
    // mkfifo makes a named pipe at the target's name.
    ASSERT_EQ(shell("mkfifo pipe.tmx").status, 0);
    const CommandResult result = run({"export", "level.pkr", "-o", "pipe.tmx"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.errors, "pelkar-level: pipe.tmx: File access denied\n");
    // The map is refused before the tileset picture is written.
    EXPECT_FALSE(fs::exists(file("pelkar-tiles.png")));
}

// tiled-extension writes the script and the tileset picture into the folder it is given, making
// it where missing: tile N at (32 N, 0), the 31 x 22 picture, black right of and below it.
TEST_F(ToolMaps, TiledExtensionWritesTheScriptAndTheTilesetPicture) {
    // Neither made nor made/extensions exists yet, and both are created.
    const CommandResult written = run({"tiled-extension", "made/extensions"});
    EXPECT_EQ(written.status, 0) << written.errors;
    EXPECT_EQ(written.output, "Tiled extension for levels (.pkr) written to made/extensions\n");
    const std::string script = readWholeFile(file("made/extensions/pelkar.js"));
    EXPECT_NE(script.find("tiled.registerMapFormat(\"pelkar\""), std::string::npos);
    const RgbImage tiles = tool_test::readPng(file("made/extensions/pelkar-tiles.png"));
    // Five tiles of 32 x 23 side by side: 5 x 32 = 160 pixels across.
    ASSERT_EQ(tiles.width(), 160);
    ASSERT_EQ(tiles.height(), 23);
    for (int type = 0; type < 5; ++type) {
        const RgbImage picture =
            window_test::readBmp(fs::path(ASSETS_FOLDER) / ("typ" + std::to_string(type) + ".bmp"));
        int wrong = 0;
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 32; ++x)
                wrong += !window_test::sameOnScreen(tiles.at(32 * type + x, y),
                                                    x < 31 && y < 22 ? picture.at(x, y)
                                                                     : window_test::black);
        EXPECT_EQ(wrong, 0) << "tile " << type;
    }
    // A file named "file" stands where the folder would be created, so the command fails with
    // status 2.
    write("file", "");
    EXPECT_EQ(run({"tiled-extension", "file/extensions"}).status, 2);
}

// Without a FOLDER, the user's Tiled extensions folder of a POSIX system (Windows names it by
// LOCALAPPDATA instead).
TEST_F(ToolOnPosix, TiledExtensionGoesToTheUsersExtensionsFolder) {
    LaunchOptions options;
    options.arguments = {kTool, "tiled-extension"};
    options.environment = kNoDisplay;
    // HOME points into the test folder and XDG_CONFIG_HOME is left with no value, so the folder
    // falls back to HOME/.config/tiled/extensions; home does not exist yet and is created.
    options.environment["HOME"] = file("home");
    options.environment["XDG_CONFIG_HOME"] = std::nullopt;
    options.workingFolder = folder.path();
    const CommandResult byHome = window_test::runCommand(options);
    EXPECT_EQ(byHome.status, 0) << byHome.errors;
    EXPECT_EQ(byHome.output, "Tiled extension for levels (.pkr) written to " + file("home") +
                                 "/.config/tiled/extensions\n");
    EXPECT_TRUE(fs::exists(file("home/.config/tiled/extensions/pelkar.js")));
    EXPECT_TRUE(fs::exists(file("home/.config/tiled/extensions/pelkar-tiles.png")));
    // Once XDG_CONFIG_HOME is set, it replaces HOME/.config, and the files go to its
    // tiled/extensions.
    options.environment["XDG_CONFIG_HOME"] = file("config");
    EXPECT_EQ(window_test::runCommand(options).status, 0);
    EXPECT_TRUE(fs::exists(file("config/tiled/extensions/pelkar.js")));
    EXPECT_TRUE(fs::exists(file("config/tiled/extensions/pelkar-tiles.png")));
}

TEST_F(ToolOnPosix, RecoverListsRestoresAndDropsTheEditorsCopies) {
    // The recovery copies live in pelkar-editor under the state folder, which XDG_STATE_HOME
    // points to in each run of recover.
    const fs::path state = file("state");
    const fs::path copies = state / "pelkar-editor";
    fs::create_directories(copies);
    level::LevelGrid onDisk;
    onDisk.setCell(0, 1);
    // a.pkr on disk has cell 0 = 1, and the unsaved grid changes cells 1 and 2, which is listed as
    // "2 cells changed".
    level::SaveLevel(file("a.pkr"), onDisk);
    level::LevelGrid unsaved = onDisk;
    unsaved.setCell(1, 2);
    unsaved.setCell(2, 3);
    level::WriteRecoveryCopy(copies / "editor-7-1.recovery",
                             level::UnsavedCopy(unsaved, file("a.pkr"), "a.pkr", 1000));
    // A copy kept when a save replaced the file, holding 8 arbitrary bytes, among them a 0 byte
    // and 0xFF, rather than a 1056-byte level.
    const level::RecoveryCopy replaced{level::RecoveryKind::ReplacedBySave,
                                       2000,
                                       file("a.pkr"),
                                       "a.pkr",
                                       {'t', 'h', 'e', 'i', 'r', 's', 0, 0xFF}};
    level::WriteRecoveryCopy(copies / level::ReplacedCopyName(2000, 8), replaced);
    // A file cut short after its first line, which the listing reports as damaged.
    writeWholeFile(copies / "editor-9-1.recovery", "PKRRECV\ncut");

    // Each call runs recover with XDG_STATE_HOME set, so the program finds the copies made above.
    const auto recover = [&](std::vector<std::string> words) {
        LaunchOptions options;
        options.arguments = {kTool, "recover"};
        options.arguments.insert(options.arguments.end(), words.begin(), words.end());
        options.environment = kNoDisplay;
        options.environment["XDG_STATE_HOME"] = state.string();
        options.workingFolder = folder.path();
        return window_test::runCommand(options);
    };
    // The copies are numbered from 1 in the listing, with the fields separated by tabs; the
    // unsaved copy shows its time through LocalTimeText.
    const CommandResult listed = recover({});
    ASSERT_EQ(listed.status, 0) << listed.errors;
    const std::string time = level::LocalTimeText(1000);
    EXPECT_NE(
        listed.output.find("1\tunsaved\t" + file("a.pkr") + "\t" + time + "\t2 cells changed\n"),
        std::string::npos)
        << listed.output;
    EXPECT_NE(listed.output.find("2\treplaced by a save\t" + file("a.pkr") + "\t"),
              std::string::npos)
        << listed.output;
    EXPECT_NE(listed.output.find("3\tdamaged\t"), std::string::npos) << listed.output;

    // Restored byte for byte, through the save: the replaced version of any length too.
    ASSERT_EQ(recover({"--restore", "1", "-o", "one.pkr"}).status, 0);
    EXPECT_TRUE(readWholeFile(file("one.pkr")) ==
                std::string(reinterpret_cast<const char*>(level::EncodeLevel(unsaved).data()),
                            level::kLevelFileSize));
    ASSERT_EQ(recover({"--restore=2", "-o", "two.pkr"}).status, 0);
    // The two-argument string constructor keeps the embedded 0 byte, so all 8 bytes are compared.
    EXPECT_EQ(readWholeFile(file("two.pkr")), std::string("theirs\0\xFF", 8));

    // What cannot be done: each with its status, nothing written or removed.
    struct Refused {
        std::vector<std::string> words;
        int status;
        const char* told;
    };
    // A copy that is damaged or does not exist gives status 1, and malformed words give status 2.
    const std::vector<Refused> refused{
        {{"--restore", "3", "-o", "three.pkr"}, 1, "damaged"},
        {{"--restore", "9", "-o", "nine.pkr"}, 1, "no recovery copy 9 (there are 3)"},
        {{"--restore", "0", "-o", "zero.pkr"}, 2, "not a copy's number"},
        {{"--restore", "1x", "-o", "x.pkr"}, 2, "not a copy's number"},
        {{"--restore", "1"}, 2, "-o"},
        {{"-o", "x.pkr"}, 2, "-o goes with --restore"},
        {{"--restore", "1", "--drop", "1", "-o", "x.pkr"}, 2, "one at a time"},
        {{"--drop", "4"}, 1, "no recovery copy 4"},
        {{"stray"}, 2, ""},
    };
    for (const Refused& row : refused) {
        const CommandResult result = recover(row.words);
        EXPECT_EQ(result.status, row.status) << row.words[0] << ": " << result.errors;
        EXPECT_NE(result.errors.find(row.told), std::string::npos) << result.errors;
    }
    // None of the refused restores created its output file.
    for (const char* name : {"three.pkr", "nine.pkr", "zero.pkr", "x.pkr"})
        EXPECT_FALSE(fs::exists(file(name))) << name;

    // Dropping copy 2 leaves two copies on disk.
    ASSERT_EQ(recover({"--drop", "2"}).status, 0);
    EXPECT_EQ(level::ListRecoveryCopies(copies).size(), 2u);
    ASSERT_EQ(recover({"--drop", "1"}).status, 0);
    // After copy 1 is dropped, the others are numbered again, and the damaged copy becomes number
    // 1.
    ASSERT_EQ(recover({"--drop", "1"}).status, 0); // the damaged one, now first
    // With every copy gone, the listing names the copies folder and says it has none.
    EXPECT_NE(recover({}).output.find("No recovery copies in " + copies.string()),
              std::string::npos);
}

} // namespace
