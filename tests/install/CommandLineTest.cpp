// The editor's command line, read before any display is touched: every form of it as a row.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

using app::StartAction;

// One command line and what ParseCommandLine must make of it; the last two fields have defaults,
// so most rows leave them out and expect full screen and no play command.
struct Row {
    const char* name;
    std::vector<std::string_view> arguments;
    StartAction action;
    // Relative names are resolved against "/start/here" and normalised, e.g. "../up/./a.pkr" gives
    // "/start/up/a.pkr".
    const char* file;  // expected absolute file, nullptr for none
    const char* error; // expected error, nullptr for none
    app::OpenIn openIn = app::OpenIn::FullScreen;
    const char* play = nullptr; // expected play command, nullptr for none
};

TEST(CommandLine, EachFormOfTheLineGivesItsActionFileAndError) {
    // Rows where the action is not Edit also expect no file, even when files were given before the
    // option ("help after files").
    const Row rows[] = {
        {"nothing", {}, StartAction::Edit, nullptr, nullptr},
        {"bare name", {"MyLev.pkr"}, StartAction::Edit, "/start/here/MyLev.pkr", nullptr},
        {"relative path", {"../up/./a.pkr"}, StartAction::Edit, "/start/up/a.pkr", nullptr},
        {"absolute path", {"/levels/b.pkr"}, StartAction::Edit, "/levels/b.pkr", nullptr},
        {"a lone dash is a file", {"-"}, StartAction::Edit, "/start/here/-", nullptr},
        {"after --, a dash name is a file",
         {"--", "--help"},
         StartAction::Edit,
         "/start/here/--help",
         nullptr},
        {"help", {"--help"}, StartAction::ShowHelp, nullptr, nullptr},
        {"version", {"--version"}, StartAction::ShowVersion, nullptr, nullptr},
        {"help after files", {"a.pkr", "b.pkr", "--help"}, StartAction::ShowHelp, nullptr, nullptr},
        {"the first option decides",
         {"--version", "--bogus"},
         StartAction::ShowVersion,
         nullptr,
         nullptr},
        {"unknown long option",
         {"--bogus"},
         StartAction::RefuseUsage,
         nullptr,
         "pelkar-editor: unrecognized option '--bogus'"},
        {"unknown short option",
         {"-x", "--help"},
         StartAction::RefuseUsage,
         nullptr,
         "pelkar-editor: invalid option '-x'"},
        {"abbreviation is not accepted",
         {"--he"},
         StartAction::RefuseUsage,
         nullptr,
         "pelkar-editor: unrecognized option '--he'"},
        {"window", {"--window"}, StartAction::Edit, nullptr, nullptr, app::OpenIn::Window},
        {"window after the file, given twice",
         {"a.pkr", "--window", "--window"},
         StartAction::Edit,
         "/start/here/a.pkr",
         nullptr,
         app::OpenIn::Window},
        {"after --, --window is a file",
         {"--", "--window"},
         StartAction::Edit,
         "/start/here/--window",
         nullptr},
        {"help wins over window", {"--window", "--help"}, StartAction::ShowHelp, nullptr, nullptr},
        {"an abbreviation of window is not accepted",
         {"--win"},
         StartAction::RefuseUsage,
         nullptr,
         "pelkar-editor: unrecognized option '--win'"},
        {"play with its command as the next argument, dashes and all",
         {"--play", "-game --level {level}", "a.pkr"},
         StartAction::Edit,
         "/start/here/a.pkr",
         nullptr,
         app::OpenIn::FullScreen,
         "-game --level {level}"},
        {"play=COMMAND, the last one counting",
         {"--play=first", "--play=second {file}"},
         StartAction::Edit,
         nullptr,
         nullptr,
         app::OpenIn::FullScreen,
         "second {file}"},
        {"an empty play command is given and empty",
         {"--play", ""},
         StartAction::Edit,
         nullptr,
         nullptr,
         app::OpenIn::FullScreen,
         ""},
        {"play without its command",
         {"a.pkr", "--play"},
         StartAction::RefuseUsage,
         nullptr,
         "pelkar-editor: option '--play' requires an argument"},
        {"after --, --play is a file",
         {"--", "--play"},
         StartAction::Edit,
         "/start/here/--play",
         nullptr},
        {"two files",
         {"a.pkr", "b.pkr"},
         StartAction::RefuseUsage,
         nullptr,
         "pelkar-editor: more than one file: 'b.pkr'"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const app::CommandLine line = app::ParseCommandLine(row.arguments, "/start/here");
        EXPECT_EQ(line.action, row.action);
        // openIn is compared only when the editor would start, so rows that show help or refuse
        // need not state it; "help wins over window" gives --window yet expects the default.
        if (row.action == StartAction::Edit) {
            EXPECT_EQ(line.openIn, row.openIn);
        }
        if (row.file) {
            ASSERT_TRUE(line.file.has_value());
            EXPECT_EQ(line.file->string(), row.file);
        } else {
            EXPECT_FALSE(line.file.has_value());
        }
        // A line without an error must give an empty string, not merely some other value.
        EXPECT_EQ(line.error, row.error ? row.error : "");
        // nullptr means no --play was given; "" means --play was given with an empty command,
        // which has_value tells apart ("an empty play command is given and empty").
        if (row.play) {
            ASSERT_TRUE(line.playCommand.has_value());
            EXPECT_EQ(*line.playCommand, row.play);
        } else {
            EXPECT_FALSE(line.playCommand.has_value());
        }
    }
}

TEST(CommandLine, VersionLineNamesTheProgramAndTheBuildsVersion) {
    // PELKAR_VERSION is a string from the build; the line is the program name, a space, that
    // version and a newline.
    EXPECT_EQ(app::VersionText(), std::string("pelkar-editor ") + PELKAR_VERSION + "\n");
}

} // namespace
