// The browser's child process: a page can start no program, so a command never starts and says
// why. No play command can be given there either (no command line, no project file in the page's
// storage), so this is only reached by a mistake.
#include "platform/ChildProcess.h"

#include "platform/ChildProcessSystem.h"

#include <stdexcept>

namespace platform {

std::unique_ptr<StartedCommand> StartCommand(const std::string&, const std::filesystem::path&) {
    throw std::runtime_error("a page in a browser cannot start programs");
}

bool SignalLeftProcesses(LeftSignal) {
    return true;
}

// A page is one process, which runs while anything asks.
ProcessIdentity ThisProcess() {
    return {};
}

bool IsRunning(const ProcessIdentity&) {
    return true;
}

// Nothing is ever run through a shell here, so a word is passed on as it is.
std::string QuoteForShell(std::string_view text) {
    return std::string(text);
}

} // namespace platform
