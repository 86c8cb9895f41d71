// A command run through the system's shell (/bin/sh -c on POSIX, cmd.exe /c on Windows) in a
// given folder. Its standard input and output are the program's; its standard error is read on a
// thread of the object's, passed on to the program's own, and its last line kept. The command
// lasts while anything it started runs: a game started in the background (`game &`) or by a
// launcher that returns at once is still the command's when the shell has ended. When the shell
// and all it started have ended, a thread records how the shell ended and calls `ended`; it does
// not wait for the end of the pipe, which a process given it by another may hold.
//
// Ending a command ends whatever it started. On Windows the command runs in a job of its own,
// which no process can leave and which ends with the object or with the program; the command
// lasts while the job holds a process. On POSIX it
// runs in a process group of its own, and the program is the subreaper of its descendants
// (PR_SET_CHILD_SUBREAPER): a process that left the group (setsid) and lost its parent becomes
// the program's child, so it is found among the program's children and ended, never another
// process. Only children are signalled, whose numbers cannot be taken again before they are
// reaped, and the group while its leader is not reaped: the shell is reaped only when nothing it
// started is left. That is also how the end of what it left is seen: each left child is waited
// for through a pidfd, and when one ends, the program's children are looked at again (a process
// whose parent ended has become one of them). Commands' left processes cannot be told apart, so
// a command lasts while a process that any command of the program left runs; the editor runs one
// at a time. Without pidfds (Linux before 5.3) a command ends with its shell. The command's process
// is told to end (SIGKILL) when the program dies (PR_SET_PDEATHSIG), which can end only that
// process: what it started itself outlives a killed program.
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
    // shell, the folder gone). `ended` is called from another thread, once, at the end. On POSIX
    // the parent death signal is tied to the calling thread: a command is started from the thread
    // that lives as long as the program (the main thread).
    ChildProcess(const std::string& command, const std::filesystem::path& folder,
                 std::function<void()> ended);
    // stop().
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // How the command's own process ended, once it and all it started have ended.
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
