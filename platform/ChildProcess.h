// A command run through the system's shell (/bin/sh -c on POSIX, cmd.exe /c on Windows) in a
// given folder. Its standard input and output are the program's; its standard error is read on a
// thread of the object's, passed on to the program's own, and its last line kept. When the
// command's own process has ended, that thread records how and calls `ended`; it does not wait
// for the end of the pipe, which a process the command left behind may hold.
//
// Ending a command ends whatever it started. On Windows the command runs in a job of its own,
// which no process can leave and which ends with the object or with the program. On POSIX it
// runs in a process group of its own, and the program is the subreaper of its descendants
// (PR_SET_CHILD_SUBREAPER): a process that left the group (setsid) and lost its parent becomes
// the program's child, so it is found among the program's children and ended, never another
// process. Only children are signalled, whose numbers cannot be taken again before they are
// reaped, and the group while its leader is not reaped. The command's process is told to end
// (SIGKILL) when the program dies (PR_SET_PDEATHSIG), which can end only that process: what it
// started itself outlives a killed program.
//
// That is alike on every system (ChildProcessThread.cpp); starting, reading and ending are each
// system's own calls (ChildProcess.cpp for POSIX, ChildProcessWindows.cpp for Windows,
// ChildProcessWeb.cpp for the browser, where nothing can start).
#pragma once

#include <cstdint>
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
    // shell, the folder gone). `ended` is called from another thread, once. On POSIX the parent
    // death signal is tied to the calling thread: a command is started from the thread that
    // lives as long as the program (the main thread).
    ChildProcess(const std::string& command, const std::filesystem::path& folder,
                 std::function<void()> ended);
    // stop().
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // How the command ended, once it has.
    std::optional<ChildEnd> end() const;
    // Ends the command and whatever it started, also what it left running when it ended by
    // itself and what earlier commands left (asked first, forced after a second on POSIX). Waits
    // for that, never for the end of the command's pipe.
    void stop();

    struct Running; // the started command and the reading thread

private:
    std::unique_ptr<Running> m_running;
};

// A process as the system knows it: its number and when it started, so that a number taken
// again by a later process is not taken for it.
struct ProcessIdentity {
    std::uint64_t number = 0;
    std::uint64_t start = 0;
};
ProcessIdentity ThisProcess();
// Whether that process still runs; true also when the system cannot tell.
bool IsRunning(const ProcessIdentity& process);

// `text` written as one word of the system's shell: the shell passes exactly these bytes on.
std::string QuoteForShell(std::string_view text);

} // namespace platform
