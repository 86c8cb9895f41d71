// What each system's file gives the child process (ChildProcess.cpp for POSIX,
// ChildProcessWindows.cpp for Windows, ChildProcessWeb.cpp for the browser): the started command
// and its system calls. What the child process does alike on every system, over these, is in
// ChildProcessThread.cpp.
#pragma once

#include "platform/ChildProcess.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace platform {

// One command started through the system's shell, its standard error into a pipe.
class StartedCommand {
public:
    virtual ~StartedCommand() = default;
    // The next piece of the command's standard error, read into `buffer`; 0 once the pipe is
    // closed (or cannot be read), or once stopReading has been called and nothing more is
    // waiting in the pipe, although processes the command left may still hold its other end.
    virtual std::size_t readErrorOutput(std::span<char> buffer) = 0;
    // Makes readErrorOutput return 0 once the pipe holds nothing more; from another thread.
    virtual void stopReading() = 0;
    // Waits until the command's own process has ended. It stays the command's (its number not
    // free for another process) until end().
    virtual void waitForExit() = 0;
    // Once waitForExit has returned: waits until nothing the command started is left, or until
    // stopWaiting is called (from another thread). Returns at once where the system cannot tell.
    virtual void waitForLeftProcesses() = 0;
    virtual void stopWaiting() = 0;
    // How it ended, once waitForExit has returned; `stopped` when stop() ended it. Lets the
    // process go: once only, and askToEnd and forceEnd are not called after it.
    virtual ChildEnd end(bool stopped) = 0;
    // Asks the command and whatever it started to end. True where that is only a request, which
    // forceEnd must follow if they have not ended a second later; false where they are ended.
    // Both may come while the command's own process has ended and what it left runs on.
    virtual bool askToEnd() = 0;
    virtual void forceEnd() = 0;
};

// Starts `command` in `folder`; throws std::runtime_error naming the reason when it cannot.
std::unique_ptr<StartedCommand> StartCommand(const std::string& command,
                                             const std::filesystem::path& folder);

// What commands of this program left running once their own process had ended, where the system
// does not end it with them (on POSIX the program's children that are no running command's
// shell): asked to end, forced to, or only looked for. Reaps those that have ended; true when
// none is left.
enum class LeftSignal { None, Ask, Force };
bool SignalLeftProcesses(LeftSignal signal);

} // namespace platform
