// pelkar-level: the level files of the editor from the command line. Shows a level as text and
// saves text back as a level, checks levels (against the game's rules too), counts their types,
// lists the cells two levels differ in, merges levels as git's merge driver and draws a level's
// grid area, a change, or a sheet of many levels, as a PNG file, all without a display: nothing
// here opens a window or starts any video system.
// It also moves levels to and from Tiled's maps and CSV, and installs the extension with which
// Tiled opens levels. This file reads the command's name and reports how the command ended.
#include "arguments/ProgramArguments.h"
#include "level/TextExcerpt.h"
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
Show, check, compare and draw level files (.pkr) without a display, and move them to
and from Tiled's maps and CSV. 'man pelkar-level' is the whole reference.

Commands:
  show FILE                        print the level as text, one row a line
  from-text TEXT -o FILE           save the level that TEXT describes
  check FILE...                    check that each FILE is a good level
  stats FILE...                    count the cells of each type
  remap FROM=TO[,...] FILE...|FOLDER  change tile types in every level at once
  diff A B [--png OUT.png]         list the cells that differ, or draw them framed
  merge BASE OURS THEIRS           merge two changes of a level cell by cell
  resolve LEVEL --take ours|theirs take one side in the cells LEVEL.conflicts lists
  git-setup [REPO]                 set a git repository up to diff and merge levels
  render FILE -o OUT.png           draw the grid area as the editor shows it
  sheet FILE...|FOLDER -o OUT.png  draw many levels into one picture
  export FILE -o OUT               write a Tiled map (.tmx, .tmj) or CSV (.csv)
  import MAP -o FILE               save the level that a map or CSV describes
  recover [--restore N -o FILE | --drop N]
                                   list the editor's recovery copies, or restore one
  tiled-extension [FOLDER]         write the extension with which Tiled opens levels

Options:
  -o, --output=FILE    where from-text, render, sheet, export, import, merge, recover write
      --allow-other    check: accept cell values other than 0 to 4
      --rules[=PROJECT]  check: also the rules of the project file
      --csv            stats: comma-separated values
      --dry-run        remap: print how many cells of each file would change
      --restore=N      recover: write copy N (as listed) to the -o FILE
      --drop=N         recover: remove copy N
      --scale=N        render, sheet: each pixel an N x N square (sheet: also 1/2, 1/4)
      --no-grid        render: leave out the grid lines
      --columns=N      sheet: levels per row
      --changed=REV    sheet: the levels git lists as changed since REV (or A..B)
      --png=OUT.png    diff: draw A and B side by side, the changed cells framed
      --path=LEVEL     merge: the level git's temporary files are versions of
      --take=SIDE      resolve: ours or theirs
      --cell=I         resolve: only this cell (given again for more)
      --help           display this help and exit
      --version        output version information and exit

A FILE or TEXT of '-' is standard input, an output of '-' standard output.
Exit status: 0 success, 1 a level that is not good, differs or breaks a rule,
2 a usage error or a file that cannot be read or written.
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
        {"show", Show},          {"from-text", FromText},
        {"check", Check},        {"diff", Diff},
        {"render", Render},      {"export", Export},
        {"import", Import},      {"tiled-extension", TiledExtension},
        {"sheet", Sheet},        {"stats", Stats},
        {"merge", Merge},        {"resolve", Resolve},
        {"git-setup", GitSetup}, {"remap", Remap},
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
    const std::vector<std::string> words = arguments::ProgramArguments(argc, argv);
    try {
        return Run(words);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram,
                     level::Escaped(error.message).c_str(), kProgram);
        return kTrouble;
    } catch (const Failure& failure) {
        std::fprintf(stderr, "%s: %s\n", kProgram, level::Escaped(failure.message).c_str());
        return failure.status;
    } catch (const std::bad_alloc&) { // where no file was being read: reading one says which
        std::fprintf(stderr, "%s: out of memory\n", kProgram);
        return kTrouble;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", kProgram, level::Escaped(error.what()).c_str());
        return kTrouble;
    }
}
