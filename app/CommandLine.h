// The editor's command line: what the program is asked to do, read from its arguments before any
// display is touched. A file named on the line is taken against the folder the editor was
// started in, so that it still names the same file once the level folder is the current one.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace app {

inline constexpr char kProgramName[] = "pelkar-editor";

enum class StartAction {
    Edit,        // start the editor, loading `file` when there is one
    ShowHelp,    // print kHelpText to standard output, exit 0
    ShowVersion, // print the version line to standard output, exit 0
    RefuseUsage, // print `error` and kUsageHint to standard error, exit 2
};

// How the editor opens: full screen, or with --window in a window of the desktop.
enum class OpenIn { FullScreen, Window };

struct CommandLine {
    StartAction action = StartAction::Edit;
    std::optional<std::filesystem::path> file; // absolute
    std::string error;                         // for RefuseUsage
    OpenIn openIn = OpenIn::FullScreen;
    std::optional<std::string> playCommand{}; // --play COMMAND or --play=COMMAND
};

// The arguments after the program name. An argument starting with '-' (other than "-" itself)
// is an option, wherever it stands; "--" ends the options. --play takes the next argument as its
// command (or what follows "--play="), whatever it starts with; the last --play counts. Options are
// taken in order, so the first of --help, --version or an unknown option decides; then more than
// one file is refused.
CommandLine ParseCommandLine(std::span<const std::string_view> arguments,
                             const std::filesystem::path& startFolder);

inline constexpr int kUsageExitStatus = 2;

extern const char kHelpText[];
extern const char kUsageHint[];
// "pelkar-editor 1.0.0" and a newline.
std::string VersionText();

} // namespace app
