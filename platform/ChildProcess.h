// A command run through the system's shell (/bin/sh -c on POSIX, cmd.exe /c on Windows) in a
// given folder, in a process group (a job on Windows) of its own so that ending it ends whatever
// it started too. Its standard input and output are the program's; its standard error is read on
// a thread of the object's, passed on to the program's own, and its last line kept. When the
// command has ended, that thread records how and calls `ended`. That is alike on every system
// (ChildProcessThread.cpp); starting, reading and ending are each system's own calls
// (ChildProcess.cpp for POSIX, ChildProcessWindows.cpp for Windows, ChildProcessWeb.cpp for the
// browser, where nothing can start).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct ChildEnd {
    enum class How {
        Exited,    // with `status`
        Signalled, // by the signal `status` (POSIX only)
        Stopped,   // by stop() or the object's end
    };
    How how = How::Exited;
    int status = 0;
    std::string lastErrorLine; // the last line not empty, without its line end
};

class ChildProcess {
public:
    // Starts `command`; throws std::runtime_error naming the reason when it cannot start (no
    // shell, the folder gone). `ended` is called from another thread, once.
    ChildProcess(const std::string& command, const std::filesystem::path& folder,
                 std::function<void()> ended);
    // Stops the command when it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // How the command ended, once it has.
    std::optional<ChildEnd> end() const;
    // Ends the command and whatever it started (asked first, forced after a second on POSIX),
    // and waits until it has ended.
    void stop();

    struct Running; // the started command and the reading thread

private:
    std::unique_ptr<Running> m_running;
};

// `text` written as one word of the system's shell: the shell passes exactly these bytes on.
std::string QuoteForShell(std::string_view text);

} // namespace platform
