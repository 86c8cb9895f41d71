// pelkar-level: the level files of the editor from the command line. Shows a level as text and
// saves text back as a level, checks levels, lists the cells two levels differ in and draws a
// level's grid area as a PNG file, all without a display: nothing here opens a window or starts
// any video system.
#include "level/FileContents.h"
#include "level/IoError.h"
#include "level/LevelFile.h"
#include "level/LevelText.h"
#include "level/SaveFile.h"
#include "platform/ProgramArguments.h"
#include "screen/DXImageList.h"
#include "screen/GridArea.h"
#include "tool/PngFile.h"
#include "tool/StandardStreams.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char kProgram[] = "pelkar-level";
constexpr std::string_view kStandardStream = "-";

// Exit statuses shared by every command.
constexpr int kSuccess = 0;
constexpr int kFailure =
    1; // a level that is not good, levels that differ, text that is not a level
constexpr int kTrouble = 2; // a usage error, a file that cannot be read or written

constexpr char kHelp[] = R"(Usage: pelkar-level COMMAND [OPTION]... FILE...
Show, edit as text, check, compare and draw level files (.pkr) without a display.

Commands:
  show FILE                  print the level as text: 11 lines of 24 cells
  from-text TEXT -o FILE     save the level that TEXT describes as the level file FILE
  check [--allow-other] FILE...
                             check that each FILE is a level: exactly 1056 bytes,
                             every cell 0 to 4; one line per problem
  diff A B                   list the cells that differ, one line each:
                             row R, column C, cell I: OLD -> NEW
  render FILE -o OUT.png [--scale N]
                             draw the 780 x 260 grid area as the editor shows it

Options:
  -o, --output=FILE   where from-text and render write ('-': standard output)
      --scale=N       render each pixel as an N x N square (1 to 16; default 1)
      --allow-other   check: accept cell values other than 0 to 4
      --help          display this help and exit
      --version       output version information and exit

A FILE or TEXT of '-' is standard input. Rows are numbered 1 to 11 from the top,
columns 1 to 24 from the left, cells 0 to 263 as stored (cell = (row-1) * 24 + column-1).

Text: '.' is an empty cell (0), '1' to '4' the tile types, and any other value is
written in braces, e.g. {9} or {-1}; lines starting with '#' are comments.

Exit status: 0 success (levels good, or equal); 1 a level that is not good, levels
that differ, or text or a file that is not a level; 2 a usage error or a file that
cannot be read or written.
)";

// A failure with the exit status it ends the program with; the message goes to standard error.
struct Failure {
    int status;
    std::string message;
};

struct UsageError {
    std::string message;
};

std::string DisplayName(std::string_view name) {
    return name == kStandardStream ? "(standard input)" : std::string(name);
}

std::vector<unsigned char> ReadStandardInput() {
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    if (std::ferror(stdin))
        throw Failure{kTrouble, "(standard input): read error"};
    return bytes;
}

// The bytes of a file, or of standard input for "-"; a file that cannot be read is a Failure
// carrying the editor's message for it.
std::vector<unsigned char> ReadInput(const std::string& name) {
    if (name == kStandardStream)
        return ReadStandardInput();
    try {
        return level::ReadWholeFile(name);
    } catch (const level::IoError& error) {
        throw Failure{kTrouble, name + ": " + error.what()};
    }
}

std::string SizeProblem(std::size_t size) {
    return std::to_string(size) + " bytes, not 1056";
}

// The level a file holds; a file of any other size than a level's is a Failure with `status`.
level::LevelGrid ReadLevel(const std::string& name, int status) {
    const std::vector<unsigned char> bytes = ReadInput(name);
    if (bytes.size() != level::kLevelFileSize)
        throw Failure{status, DisplayName(name) + ": " + SizeProblem(bytes.size())};
    return level::DecodeLevel(
        std::span<const unsigned char, level::kLevelFileSize>(bytes.data(), level::kLevelFileSize));
}

void WriteStandardOutput(std::span<const unsigned char> bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
        std::fflush(stdout) != 0)
        throw Failure{kTrouble, "(standard output): write error"};
}

void WriteStandardOutput(std::string_view text) {
    WriteStandardOutput(std::span<const unsigned char>(
        reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

// Replaces the file whole or not at all, as the editor saves levels.
void WriteOutput(const std::string& name, std::span<const unsigned char> bytes) {
    if (name == kStandardStream)
        return WriteStandardOutput(bytes);
    try {
        level::SaveFile file(name, level::SystemFileSystem());
        file.write(bytes);
        file.commit();
    } catch (const level::IoError& error) {
        throw Failure{kTrouble, name + ": " + error.what()};
    }
}

std::string CellPlace(level::CellIndex cell) {
    return "row " + std::to_string(cell / level::kColumns + 1) + ", column " +
           std::to_string(cell % level::kColumns + 1) + ", cell " + std::to_string(cell);
}

// The command line after the command's name: options of the command and its operands.
struct Arguments {
    std::vector<std::string> operands;
    std::optional<std::string> output;
    std::optional<std::string> scale;
    bool allowOther = false;
};

enum class Option { Output, Scale, AllowOther };

Arguments Parse(std::span<const std::string> words, std::span<const Option> accepted) {
    const auto accepts = [&](Option option) {
        for (const Option each : accepted)
            if (each == option)
                return true;
        return false;
    };
    Arguments arguments;
    bool optionsEnded = false;
    for (std::size_t index = 0; index < words.size(); ++index) {
        const std::string& word = words[index];
        if (optionsEnded || word == kStandardStream || word.empty() || word[0] != '-') {
            arguments.operands.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        // The value of an option: "--name=value", "-ovalue", or the next word.
        const auto value = [&](std::string_view longName,
                               std::string_view shortName) -> std::optional<std::string> {
            const std::string withEquals = std::string(longName) + "=";
            if (word.starts_with(withEquals))
                return word.substr(withEquals.size());
            if (!shortName.empty() && word.starts_with(shortName) && word != shortName)
                return word.substr(shortName.size());
            if (word == longName || (!shortName.empty() && word == shortName)) {
                if (index + 1 >= words.size())
                    throw UsageError{"option '" + word + "' needs a value"};
                return words[++index];
            }
            return std::nullopt;
        };
        if (accepts(Option::Output))
            if (auto given = value("--output", "-o")) {
                arguments.output = *given;
                continue;
            }
        if (accepts(Option::Scale))
            if (auto given = value("--scale", "")) {
                arguments.scale = *given;
                continue;
            }
        if (accepts(Option::AllowOther) && word == "--allow-other") {
            arguments.allowOther = true;
            continue;
        }
        throw UsageError{"unrecognized option '" + word + "'"};
    }
    return arguments;
}

void ExpectOperands(const Arguments& arguments, std::size_t count, std::string_view what) {
    if (arguments.operands.size() < count)
        throw UsageError{"missing " + std::string(what)};
    if (arguments.operands.size() > count)
        throw UsageError{"extra operand '" + arguments.operands[count] + "'"};
}

const std::string& RequiredOutput(const Arguments& arguments) {
    if (!arguments.output)
        throw UsageError{"missing output: -o FILE"};
    return *arguments.output;
}

int Show(std::span<const std::string> words) {
    const Arguments arguments = Parse(words, {});
    ExpectOperands(arguments, 1, "level file operand");
    WriteStandardOutput(level::LevelToText(ReadLevel(arguments.operands[0], kFailure)));
    return kSuccess;
}

int FromText(std::span<const std::string> words) {
    constexpr Option kOptions[] = {Option::Output};
    const Arguments arguments = Parse(words, kOptions);
    ExpectOperands(arguments, 1, "text file operand");
    const std::string& output = RequiredOutput(arguments);
    const std::string& input = arguments.operands[0];
    const std::vector<unsigned char> bytes = ReadInput(input);
    level::LevelGrid grid;
    try {
        grid = level::LevelFromText(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const level::LevelTextError& error) {
        throw Failure{kFailure, DisplayName(input) + ":" + std::to_string(error.line()) + ":" +
                                    std::to_string(error.column()) + ": " + error.reason()};
    }
    if (output == kStandardStream)
        WriteStandardOutput(level::EncodeLevel(grid));
    else
        try {
            level::SaveLevel(output, grid);
        } catch (const level::IoError& error) {
            throw Failure{kTrouble, output + ": " + error.what()};
        }
    return kSuccess;
}

int Check(std::span<const std::string> words) {
    constexpr Option kOptions[] = {Option::AllowOther};
    const Arguments arguments = Parse(words, kOptions);
    if (arguments.operands.empty())
        throw UsageError{"missing level file operand"};
    int status = kSuccess;
    std::string report;
    for (const std::string& name : arguments.operands) {
        std::vector<unsigned char> bytes;
        try {
            bytes = ReadInput(name);
        } catch (const Failure& failure) {
            std::fputs((std::string(kProgram) + ": " + failure.message + "\n").c_str(), stderr);
            status = kTrouble;
            continue;
        }
        const std::string shown = DisplayName(name) + ": ";
        if (bytes.size() != level::kLevelFileSize) {
            report += shown + SizeProblem(bytes.size()) + "\n";
            status = std::max(status, kFailure);
        }
        if (arguments.allowOther)
            continue;
        // The cells the editor would load from the file, however long it is.
        level::LevelFileBytes levelBytes{};
        std::copy_n(bytes.begin(), std::min(bytes.size(), levelBytes.size()), levelBytes.begin());
        const level::LevelGrid grid = level::DecodeLevel(levelBytes);
        const auto records = static_cast<level::CellIndex>(
            std::min(bytes.size(), level::kLevelFileSize) / level::kRecordSize);
        for (level::CellIndex cell = 0; cell < records; ++cell)
            if (!level::IsTileType(grid.cell(cell))) {
                report += shown + CellPlace(cell) + ": " + std::to_string(grid.cell(cell)) +
                          " is not a tile type (0 to 4)\n";
                status = std::max(status, kFailure);
            }
    }
    WriteStandardOutput(report);
    return status;
}

int Diff(std::span<const std::string> words) {
    const Arguments arguments = Parse(words, {});
    ExpectOperands(arguments, 2, "level file operands: A B");
    if (arguments.operands[0] == kStandardStream && arguments.operands[1] == kStandardStream)
        throw UsageError{"only one of A and B can be standard input"};
    const level::LevelGrid before = ReadLevel(arguments.operands[0], kTrouble);
    const level::LevelGrid after = ReadLevel(arguments.operands[1], kTrouble);
    std::string report;
    for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell)
        if (before.cell(cell) != after.cell(cell))
            report += CellPlace(cell) + ": " + std::to_string(before.cell(cell)) + " -> " +
                      std::to_string(after.cell(cell)) + "\n";
    WriteStandardOutput(report);
    return report.empty() ? kSuccess : kFailure;
}

int ParseScale(const std::optional<std::string>& text) {
    if (!text)
        return 1;
    int scale = 0;
    for (const char c : *text) {
        if (c < '0' || c > '9' || scale > tool::kMaximumScale)
            throw UsageError{"invalid scale '" + *text + "' (1 to 16)"};
        scale = scale * 10 + (c - '0');
    }
    if (text->empty() || scale < 1 || scale > tool::kMaximumScale)
        throw UsageError{"invalid scale '" + *text + "' (1 to 16)"};
    return scale;
}

int Render(std::span<const std::string> words) {
    constexpr Option kOptions[] = {Option::Output, Option::Scale};
    const Arguments arguments = Parse(words, kOptions);
    ExpectOperands(arguments, 1, "level file operand");
    const std::string& output = RequiredOutput(arguments);
    const int scale = ParseScale(arguments.scale);
    const level::LevelGrid grid = ReadLevel(arguments.operands[0], kFailure);
    const screen::DXImageList catalogue;
    const screen::TilePictures pictures(catalogue);
    WriteOutput(output, tool::EncodePng(screen::DrawGridArea(catalogue, pictures, grid), scale));
    return kSuccess;
}

int Run(std::span<const std::string> words) {
    for (const std::string& word : words) {
        if (word == "--")
            break;
        if (word == "--help") {
            WriteStandardOutput(std::string_view(kHelp));
            return kSuccess;
        }
        if (word == "--version") {
            WriteStandardOutput(std::string(kProgram) + " (Pelkar_Editor) " + PELKAR_VERSION +
                                "\n");
            return kSuccess;
        }
    }
    if (words.empty())
        throw UsageError{"missing command"};
    const std::map<std::string_view, std::function<int(std::span<const std::string>)>> commands{
        {"show", Show},
        {"from-text", FromText},
        {"check", Check},
        {"diff", Diff},
        {"render", Render}};
    const auto command = commands.find(words[0]);
    if (command == commands.end())
        throw UsageError{"unknown command '" + words[0] + "'"};
    return command->second(words.subspan(1));
}

} // namespace

int main(int argc, char** argv) {
    UseBinaryStandardStreams();
    // UTF-8 on every system, as the level library takes file names.
    const std::vector<std::string> words = platform::ProgramArguments(argc, argv);
    try {
        return Run(words);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram,
                     error.message.c_str(), kProgram);
        return kTrouble;
    } catch (const Failure& failure) {
        std::fprintf(stderr, "%s: %s\n", kProgram, failure.message.c_str());
        return failure.status;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", kProgram, error.what());
        return kTrouble;
    }
}
