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
    // closed (or cannot be read).
    virtual std::size_t readErrorOutput(std::span<char> buffer) = 0;
    // Waits until the command has ended.
    virtual void waitForExit() = 0;
    // How it ended, once waitForExit has returned; `stopped` when stop() ended it.
    virtual ChildEnd end(bool stopped) const = 0;
    // Asks the command and whatever it started to end. True where that is only a request, which
    // forceEnd must follow if they have not ended a second later; false where they are ended.
    virtual bool askToEnd() = 0;
    virtual void forceEnd() = 0;
};

// Starts `command` in `folder`; throws std::runtime_error naming the reason when it cannot.
std::unique_ptr<StartedCommand> StartCommand(const std::string& command,
                                             const std::filesystem::path& folder);

} // namespace platform
