/*
 * Turns the program's arguments into a CommandLine in one pass. The pass collects the named files,
 * the way to open and the play command. It returns at once with help, version or a refusal when an
 * option decides. Only after every argument is read are extra files refused and the single file
 * joined to the start folder.
 */
#include "app/CommandLine.h"

#include "level/PathName.h"

#include <vector>

namespace app {

const char kHelpText[] =
    "Usage: pelkar-editor [OPTION]... [FILE]\n"
    "Edit tile levels of 24 x 11 cells, full screen; with FILE, start with that level loaded.\n"
    "\n"
    "      --window        start in a window instead of full screen\n"
    "      --play COMMAND  what F5 runs to play the level, instead of the play key of\n"
    "                      pelkar.toml; {level} stands for a copy of the level, {file}\n"
    "                      for its file\n"
    "      --help          display this help and exit\n"
    "      --version       output version information and exit\n"
    "\n"
    "Levels are kept in the program's folder; an installed copy keeps them in\n"
    "$XDG_DATA_HOME/pelkar-editor/levels (~/.local/share/pelkar-editor/levels).\n"
    "The rest, from full screen to playing a level: 'man pelkar-editor'.\n";

const char kUsageHint[] = "Usage: pelkar-editor [OPTION]... [FILE]\n"
                          "Try 'pelkar-editor --help' for more information.\n";

std::string VersionText() {
    return std::string(kProgramName) + " " + PELKAR_VERSION + "\n";
}

CommandLine ParseCommandLine(std::span<const std::string_view> arguments,
                             const std::filesystem::path& startFolder) {
    std::vector<std::string_view> files;
    OpenIn openIn = OpenIn::FullScreen;
    std::optional<std::string> playCommand;
    bool optionsEnded = false;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string_view argument = arguments[index];
        // A lone "-" is only one character long, so it is taken as a file. After "--", every
        // argument is a file, so "-- --window" names a file called "--window".
        const bool isOption = !optionsEnded && argument.size() > 1 && argument.front() == '-';
        if (!isOption) {
            files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--window") {
            openIn = OpenIn::Window;
        } else if (argument == "--play") {
            // A "--play" with nothing after it is refused: the arguments {"--play"} give
            // RefuseUsage.
            if (index + 1 == arguments.size()) {
                return {StartAction::RefuseUsage, std::nullopt,
                        std::string(kProgramName) + ": option '--play' requires an argument"};
            }
            // The pre-increment consumes the command, so the loop does not read it again. "--play
            // --help" therefore plays "--help" and shows no help.
            playCommand = std::string(arguments[++index]);
        } else if (argument.starts_with("--play=")) {
            // 7 is the length of "--play=". A bare "--play=" gives an empty command.
            playCommand = std::string(argument.substr(7));
        } else if (argument == "--help") {
            return {StartAction::ShowHelp, std::nullopt, {}};
        } else if (argument == "--version") {
            return {StartAction::ShowVersion, std::nullopt, {}};
        } else {
            // "--frob" is reported as unrecognized and "-x" as invalid.
            const char* kind =
                argument.starts_with("--") ? "unrecognized option '" : "invalid option '";
            return {StartAction::RefuseUsage, std::nullopt,
                    std::string(kProgramName) + ": " + kind + std::string(argument) + "'"};
        }
    }
    // This check runs only after the loop, so an unknown option refuses first even with two files
    // given. For "a b", the message names 'b'.
    if (files.size() > 1) {
        return {StartAction::RefuseUsage, std::nullopt,
                std::string(kProgramName) + ": more than one file: '" + std::string(files[1]) +
                    "'"};
    }
    // The action keeps its default, Edit.
    CommandLine line;
    line.openIn = openIn;
    line.playCommand = std::move(playCommand);
    // An absolute name replaces startFolder in the join. A relative one such as "../x" is resolved
    // against it by lexically_normal, which only rewrites the text.
    if (!files.empty()) {
        // The name is UTF-8 (as-is bytes on POSIX, converted on Windows).
        line.file = (startFolder / level::PathOfName(files.front())).lexically_normal();
    }
    return line;
}

} // namespace app
