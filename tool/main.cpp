// pelkar-level: the level files of the editor from the command line. Shows a level as text and
// saves text back as a level, checks levels (against the game's rules too), counts their types,
// lists the cells two levels differ in and draws a level's grid area, or a sheet of many levels,
// as a PNG file, all without a display: nothing here opens a window or starts any video system.
// It also moves levels to and from Tiled's maps and CSV, and installs the extension with which
// Tiled opens levels. This file reads the command's name and reports how the command ended.
#include "platform/ProgramArguments.h"
#include "tool/CommandLine.h"
#include "tool/Commands.h"
#include "tool/StandardStreams.h"
#include "tool/ToolFiles.h"

#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace tool;

constexpr char kHelp[] = R"(Usage: pelkar-level COMMAND [OPTION]... FILE...
Show, edit as text, check, compare and draw level files (.pkr) without a display,
and move them to and from other tools' maps.

Commands:
  show FILE                  print the level as text: 11 lines of 24 cells (with the
                             names of the types, from the project file, as a comment)
  from-text TEXT -o FILE     save the level that TEXT describes as the level file FILE
  check [--allow-other] [--rules[=PROJECT]] FILE...
                             check that each FILE is a level: exactly 1056 bytes,
                             every cell 0 to 4; one line per problem; with --rules
                             also the rules of the project file, one line per rule
                             broken: FILE: rule N (RULE): what is wrong
  stats [--csv] FILE...      count the cells of each type in each level, as a table
                             or as CSV, the types named by the project file
  diff A B                   list the cells that differ, one line each:
                             row R, column C, cell I: OLD -> NEW
  render FILE -o OUT.png [--scale N] [--no-grid]
                             draw the 780 x 260 grid area as the editor shows it
  sheet FILE...|FOLDER -o OUT.png [--columns N] [--scale S]
                             draw every level as render does, in name order, in a
                             grid of N columns, each with its file name beneath;
                             a file that is not a level gets a cell saying why
  export FILE -o OUT.tmx|OUT.tmj|OUT.csv
                             write the level as a Tiled TMX or JSON map (with its
                             tileset picture pelkar-tiles.png beside it) or as CSV:
                             11 lines of 24 comma-separated cell values
  import MAP.tmx|MAP.tmj|MAP.json|MAP.csv -o FILE
                             save the level that a map or CSV file describes
  recover [--restore N -o FILE | --drop N]
                             list the editor's recovery copies (unsaved work of
                             an editor that did not end by Exit, and versions a
                             save replaced): number, kind, file, time, cells
                             changed against the file on disk; --restore writes
                             copy N's level out as FILE, --drop removes it
  tiled-extension [FOLDER]   write the extension with which Tiled opens and saves
                             levels into FOLDER (default: Tiled's extensions folder)

Options:
  -o, --output=FILE   where from-text, render, export and import write
                      ('-': standard output for from-text, render, import)
      --scale=N       render each pixel as an N x N square (1 to 16; default 1);
                      sheet: 1 to 16, or 1/2 or 1/4 (each pixel the average of
                      a 2 x 2 or 4 x 4 square)
      --columns=N     sheet: levels per row (default: as near square as fits)
      --rules[=PROJECT]
                      check: the rules of PROJECT, or of the project file
                      pelkar.toml in each level's folder
      --csv           stats: comma-separated values, a header line first
      --restore=N     recover: write copy N (as listed) to the -o FILE
      --drop=N        recover: remove copy N
      --no-grid       render: leave out the grid lines
      --allow-other   check: accept cell values other than 0 to 4
      --help          display this help and exit
      --version       output version information and exit

A FILE or TEXT of '-' is standard input. Rows are numbered 1 to 11 from the top,
columns 1 to 24 from the left, cells 0 to 263 as stored (cell = (row-1) * 24 + column-1).

Text: '.' is an empty cell (0), '1' to '4' the tile types, and any other value is
written in braces, e.g. {9} or {-1}; lines starting with '#' are comments.

Project file: pelkar.toml in the levels' folder names the types ([tiles], e.g.
1 = "brick") and gives the rules ([[rules]]: count = TYPE with min and/or max, or
reach = { from = TYPE, to = TYPE, through = [TYPE...] }), a TYPE by number or name.

Exit status: 0 success (levels good, or equal); 1 a level that is not good or breaks
a rule, levels that differ, or text or a file that is not a level (sheet: some files
were not levels); 2 a usage error, a file that cannot be read or written, or a
project file that cannot be read (FILE:LINE: reason).
)";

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
        {"show", Show},      {"from-text", FromText},
        {"check", Check},    {"diff", Diff},
        {"render", Render},  {"export", Export},
        {"import", Import},  {"tiled-extension", TiledExtension},
        {"sheet", Sheet},    {"stats", Stats},
        {"recover", Recover}};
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
    } catch (const std::bad_alloc&) { // where no file was being read: reading one says which
        std::fprintf(stderr, "%s: out of memory\n", kProgram);
        return kTrouble;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", kProgram, error.what());
        return kTrouble;
    }
}
