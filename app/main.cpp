// Program entry: the command line, then the application object, its title, the main window and
// the message loop.
#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "app/Recovery.h"
#include "application/Application.h"
#include "arguments/ProgramArguments.h"
#include "platform/FailureReport.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    // Read before anything touches the display.
    const std::vector<std::string> given = arguments::ProgramArguments(argc, argv);
    const std::vector<std::string_view> arguments(given.begin(), given.end());
    std::error_code noFolder;
    const app::CommandLine line =
        app::ParseCommandLine(arguments, std::filesystem::current_path(noFolder));
    switch (line.action) {
    case app::StartAction::ShowHelp:
        std::fputs(app::kHelpText, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case app::StartAction::ShowVersion:
        std::fputs(app::VersionText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case app::StartAction::RefuseUsage:
        std::fprintf(stderr, "%s\n%s", line.error.c_str(), app::kUsageHint);
        return app::kUsageExitStatus;
    case app::StartAction::Edit:
        break;
    }
    platform::SetFailureReportTitle(app::kApplicationTitle);
    try {
        platform::Application application(app::kApplicationTitle);
        if (line.openIn == app::OpenIn::Window)
            application.display().setPresentation(platform::Presentation::Window);
        // Unsaved work is kept until the user ends the program (Exit, closing the window); a run
        // that ends otherwise (a crash, a kill, SIGTERM or a hang-up, a lost display) leaves it
        // for the next one.
        app::Recovery recovery(level::RecoveryFolder(), [&application] { application.wake(); });
        app::MainWindow mainWindow(application);
        mainWindow.keepRecoveryIn(recovery);
        if (line.file)
            mainWindow.loadAtStart(*line.file);
        if (line.playCommand)
            mainWindow.setPlayCommand(*line.playCommand);
        const int status = application.run(mainWindow);
        if (application.windowClosed())
            recovery.end();
        return status;
    } catch (const std::bad_alloc&) {
        platform::ReportOutOfMemory(app::kApplicationTitle);
        return static_cast<int>(platform::ExitStatus::OutOfMemory);
    } catch (const std::exception& error) {
        // Only reached when SDL itself or the built-in pictures cannot be brought up.
        std::fprintf(stderr, "%s: %s\n", app::kApplicationTitle, error.what());
        return 1;
    }
}
