// The POSIX child process: fork and exec of /bin/sh -c in the folder, in a process group of its
// own, told to end when the program dies; the program the subreaper of what it starts, whose
// children are watched through pidfds until none that a command left is left. A pipe that closes
// on exec tells the program why the shell could not start there.
#include "platform/ChildProcess.h"

#include "level/UniqueHandle.h"
#include "platform/ChildProcessSystem.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

namespace {

using level::FileDescriptor;

struct Pipe {
    FileDescriptor read;
    FileDescriptor write;
};

Pipe MakePipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("The command cannot start: ") + std::strerror(errno));
    return {FileDescriptor(ends[0]), FileDescriptor(ends[1])};
}

// The shells started and not yet reaped: children of the program that are no leftovers.
std::mutex g_shellsMutex;
std::set<pid_t> g_shells;

// The fields of /proc/<process>/stat after the command's name, which may hold spaces and ')'.
// None when the process has gone, also while it is read (a read that fails, not an exception).
std::vector<std::string> StatFields(const std::string& process) {
    std::string stat;
    {
        const FileDescriptor file(
            ::open(("/proc/" + process + "/stat").c_str(), O_RDONLY | O_CLOEXEC));
        char buffer[1024];
        ssize_t count = 0;
        while (file.isOpen() && ((count = ::read(file.get(), buffer, sizeof buffer)) > 0 ||
                                 (count < 0 && errno == EINTR)))
            if (count > 0)
                stat.append(buffer, static_cast<std::size_t>(count));
        if (count < 0)
            stat.clear();
    }
    std::vector<std::string> fields;
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return fields;
    std::size_t start = nameEnd + 1;
    while (start < stat.size()) {
        const std::size_t space = stat.find(' ', start);
        const std::size_t end = space == std::string::npos ? stat.size() : space;
        if (end > start)
            fields.push_back(stat.substr(start, end - start));
        start = end + 1;
    }
    return fields; // [0] the state, [1] the parent, [19] the start time
}

// The program's children that are no shell of a running command (with g_shellsMutex held).
std::vector<pid_t> LeftChildren() {
    std::vector<pid_t> children;
    const std::string self = std::to_string(::getpid());
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::vector<std::string> fields = StatFields(name);
        const pid_t process = static_cast<pid_t>(std::atoi(name.c_str()));
        if (fields.size() > 1 && fields[1] == self && !g_shells.contains(process))
            children.push_back(process);
    }
    return children;
}

// Sends `signal` to the left children and reaps those that have ended; true when none is left.
bool SignalLeftChildren(int signal) {
    const std::lock_guard lock(g_shellsMutex);
    bool none = true;
    for (const pid_t child : LeftChildren()) {
        if (::waitpid(child, nullptr, WNOHANG) == child)
            continue;
        none = false;
        if (signal != 0)
            ::kill(child, signal);
    }
    return none;
}

class PosixCommand final : public StartedCommand {
public:
    PosixCommand(pid_t process, FileDescriptor errorOutput, Pipe wake, Pipe stopWaiting)
        : m_process(process), m_errorOutput(std::move(errorOutput)), m_wake(std::move(wake)),
          m_stopWaiting(std::move(stopWaiting)) {}

    std::size_t readErrorOutput(std::span<char> buffer) override {
        for (;;) {
            pollfd watched[2] = {{m_errorOutput.get(), POLLIN, 0}, {m_wake.read.get(), POLLIN, 0}};
            if (::poll(watched, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return 0;
            }
            if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                return 0; // woken by stopReading, with nothing waiting
            const ssize_t count = ::read(m_errorOutput.get(), buffer.data(), buffer.size());
            if (count < 0 && errno == EINTR)
                continue;
            return count > 0 ? static_cast<std::size_t>(count) : 0;
        }
    }

    void stopReading() override {
        const char wake = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake.write.get(), &wake, 1);
    }

    void waitForExit() override {
        siginfo_t information{};
        while (::waitid(P_PID, static_cast<id_t>(m_process), &information, WEXITED | WNOWAIT) < 0 &&
               errno == EINTR) {
        }
    }

    // Each left child is watched through a pidfd, opened while it is not reaped (so that it is
    // that process) and with g_shellsMutex held (so that nobody reaps it meanwhile). When one
    // ends, the children are looked at again: those whose parent ended have become the
    // program's. The shell stays unreaped meanwhile, which keeps its group's number.
    void waitForLeftProcesses() override {
        for (;;) {
            std::vector<FileDescriptor> watched;
            {
                const std::lock_guard lock(g_shellsMutex);
                for (const pid_t child : LeftChildren()) {
                    if (::waitpid(child, nullptr, WNOHANG) == child)
                        continue;
                    const long descriptor = ::syscall(SYS_pidfd_open, child, 0);
                    if (descriptor < 0)
                        return; // no pidfds here: the command ends with its shell
                    watched.emplace_back(static_cast<int>(descriptor));
                }
            }
            if (watched.empty())
                return;
            std::vector<pollfd> descriptors{{m_stopWaiting.read.get(), POLLIN, 0}};
            for (const FileDescriptor& descriptor : watched)
                descriptors.push_back({descriptor.get(), POLLIN, 0});
            if (::poll(descriptors.data(), descriptors.size(), -1) < 0 && errno != EINTR)
                return;
            if (descriptors.front().revents != 0)
                return;
        }
    }

    void stopWaiting() override {
        const char wake = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_stopWaiting.write.get(), &wake, 1);
    }

    ChildEnd end(bool stopped) override {
        int status = 0;
        {
            const std::lock_guard lock(g_shellsMutex);
            while (::waitpid(m_process, &status, 0) < 0 && errno == EINTR) {
            }
            g_shells.erase(m_process);
        }
        ChildEnd result;
        if (stopped) {
            result.how = ChildEnd::How::Stopped;
        } else if (WIFSIGNALED(status)) {
            result.how = ChildEnd::How::Signalled;
            result.status = WTERMSIG(status);
        } else {
            result.how = ChildEnd::How::Exited;
            result.status = WEXITSTATUS(status);
        }
        return result;
    }

    // The whole group, the shell and whatever it started; and what left it, once its parent
    // has ended and it has become the program's child.
    bool askToEnd() override {
        ::kill(-m_process, SIGTERM);
        SignalLeftChildren(SIGTERM);
        return true;
    }
    void forceEnd() override {
        ::kill(-m_process, SIGKILL);
        SignalLeftChildren(SIGKILL);
    }

private:
    pid_t m_process;
    FileDescriptor m_errorOutput;
    Pipe m_wake;
    Pipe m_stopWaiting;
};

// In the child between fork and exec only calls that are safe after a fork are made.
[[noreturn]] void ExecShell(pid_t parent, const char* folder, int errorOutput, int failure,
                            char* const arguments[]) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) // the program died before that was set
        ::_exit(127);
    ::setpgid(0, 0);
    sigset_t signals;
    sigemptyset(&signals);
    ::sigprocmask(SIG_SETMASK, &signals, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
    int error = 0;
    if (::chdir(folder) != 0 || ::dup2(errorOutput, STDERR_FILENO) < 0) {
        error = errno;
    } else {
        ::execve("/bin/sh", arguments, environ);
        error = errno;
    }
    [[maybe_unused]] const ssize_t written = ::write(failure, &error, sizeof error);
    ::_exit(127);
}

} // namespace

std::unique_ptr<StartedCommand> StartCommand(const std::string& command,
                                             const std::filesystem::path& folder) {
    static std::once_flag subreaper;
    std::call_once(subreaper, [] { ::prctl(PR_SET_CHILD_SUBREAPER, 1); });
    Pipe errorOutput = MakePipe();
    Pipe failure = MakePipe();
    Pipe wake = MakePipe();
    Pipe stopWaiting = MakePipe();
    const std::string folderName = folder.string();
    char shell[] = "sh";
    char option[] = "-c";
    std::string text = command;
    char* arguments[] = {shell, option, text.data(), nullptr};
    const pid_t parent = ::getpid();
    pid_t process = -1;
    {
        // Registered before any search for left children can see it.
        const std::lock_guard lock(g_shellsMutex);
        process = ::fork();
        if (process == 0)
            ExecShell(parent, folderName.c_str(), errorOutput.write.get(), failure.write.get(),
                      arguments);
        if (process < 0)
            throw std::runtime_error(std::string("The command cannot start: ") +
                                     std::strerror(errno));
        g_shells.insert(process);
    }
    // Set here too, so that the group is there before the shell is signalled.
    ::setpgid(process, process);
    errorOutput.write.close();
    failure.write.close();
    int error = 0;
    ssize_t got = 0;
    while ((got = ::read(failure.read.get(), &error, sizeof error)) < 0 && errno == EINTR) {
    }
    if (got == sizeof error) {
        const std::lock_guard lock(g_shellsMutex);
        while (::waitpid(process, nullptr, 0) < 0 && errno == EINTR) {
        }
        g_shells.erase(process);
        throw std::runtime_error("The command cannot start in " + folderName + ": " +
                                 std::strerror(error));
    }
    return std::make_unique<PosixCommand>(process, std::move(errorOutput.read), std::move(wake),
                                          std::move(stopWaiting));
}

bool SignalLeftProcesses(LeftSignal signal) {
    return SignalLeftChildren(signal == LeftSignal::Ask     ? SIGTERM
                              : signal == LeftSignal::Force ? SIGKILL
                                                            : 0);
}

ProcessIdentity ThisProcess() {
    const std::vector<std::string> fields = StatFields("self");
    return {static_cast<std::uint64_t>(::getpid()),
            fields.size() > 19 ? std::strtoull(fields[19].c_str(), nullptr, 10) : 0};
}

bool IsRunning(const ProcessIdentity& process) {
    if (!std::filesystem::exists("/proc/self/stat"))
        return true; // no way to tell
    const std::vector<std::string> fields = StatFields(std::to_string(process.number));
    return fields.size() > 19 && fields[0] != "Z" &&
           std::strtoull(fields[19].c_str(), nullptr, 10) == process.start;
}

std::string QuoteForShell(std::string_view text) {
    // Inside single quotes every byte stands for itself; a quote closes, is escaped and reopens.
    std::string quoted = "'";
    for (const char letter : text) {
        if (letter == '\'')
            quoted += "'\\''";
        else
            quoted += letter;
    }
    quoted += '\'';
    return quoted;
}

} // namespace platform
