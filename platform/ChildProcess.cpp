// The POSIX child process: fork, a process group of its own, /bin/sh -c in the folder; a pipe
// that closes on exec tells the parent whether the shell could start at all.
#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

namespace platform {

namespace {

// A descriptor closed when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    ~Descriptor() { close(); }
    Descriptor(Descriptor&& other) noexcept : m_descriptor(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            close();
            m_descriptor = other.release();
        }
        return *this;
    }
    int get() const { return m_descriptor; }
    int release() { return std::exchange(m_descriptor, -1); }
    void close() {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = -1;
    }

private:
    int m_descriptor = -1;
};

struct Pipe {
    Descriptor read;
    Descriptor write;
};

Pipe MakePipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("The command cannot start: ") + std::strerror(errno));
    return {Descriptor(ends[0]), Descriptor(ends[1])};
}

// In the child between fork and exec: only calls that are safe there.
[[noreturn]] void RunShell(const char* command, const char* folder, int errorOutput,
                           int startReport) {
    ::setpgid(0, 0);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
    int failure = 0;
    if (::chdir(folder) != 0 || ::dup2(errorOutput, STDERR_FILENO) < 0) {
        failure = errno;
    } else {
        ::execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
        failure = errno;
    }
    [[maybe_unused]] const ssize_t written = ::write(startReport, &failure, sizeof failure);
    ::_exit(127);
}

} // namespace

struct ChildProcess::Running {
    pid_t process = -1;
    Descriptor errorOutput;
    std::function<void()> ended;
    std::thread reader;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::optional<ChildEnd> end;
    bool stopping = false;

    void read() {
        std::string lastLine;
        std::string line;
        char buffer[4096];
        for (;;) {
            const ssize_t count = ::read(errorOutput.get(), buffer, sizeof buffer);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            // Passed on as it comes, so that the terminal shows what the command says.
            [[maybe_unused]] const ssize_t shown =
                ::write(STDERR_FILENO, buffer, static_cast<std::size_t>(count));
            for (ssize_t index = 0; index < count; ++index) {
                const char letter = buffer[index];
                if (letter == '\n') {
                    if (!line.empty())
                        lastLine = std::move(line);
                    line.clear();
                } else if (letter != '\r' && line.size() < 4096) {
                    line.push_back(letter);
                }
            }
        }
        if (!line.empty())
            lastLine = std::move(line);
        int status = 0;
        while (::waitpid(process, &status, 0) < 0 && errno == EINTR) {
        }
        {
            const std::lock_guard lock(mutex);
            ChildEnd result;
            result.lastErrorLine = std::move(lastLine);
            if (stopping) {
                result.how = ChildEnd::How::Stopped;
            } else if (WIFSIGNALED(status)) {
                result.how = ChildEnd::How::Signalled;
                result.status = WTERMSIG(status);
            } else {
                result.how = ChildEnd::How::Exited;
                result.status = WEXITSTATUS(status);
            }
            end = std::move(result);
        }
        changed.notify_all();
        if (ended)
            ended();
    }
};

ChildProcess::ChildProcess(const std::string& command, const std::filesystem::path& folder,
                           std::function<void()> ended)
    : m_running(std::make_unique<Running>()) {
    Pipe errorOutput = MakePipe();
    Pipe startReport = MakePipe();
    const std::string folderName = folder.string();
    const pid_t process = ::fork();
    if (process < 0)
        throw std::runtime_error(std::string("The command cannot start: ") + std::strerror(errno));
    if (process == 0)
        RunShell(command.c_str(), folderName.c_str(), errorOutput.write.get(),
                 startReport.write.get());
    ::setpgid(process, process); // as the child does, whichever comes first
    errorOutput.write.close();
    startReport.write.close();
    int failure = 0;
    ssize_t count = 0;
    while ((count = ::read(startReport.read.get(), &failure, sizeof failure)) < 0 &&
           errno == EINTR) {
    }
    if (count == static_cast<ssize_t>(sizeof failure)) {
        int status = 0;
        while (::waitpid(process, &status, 0) < 0 && errno == EINTR) {
        }
        throw std::runtime_error("The command cannot start in " + folderName + ": " +
                                 std::strerror(failure));
    }
    m_running->process = process;
    m_running->errorOutput = std::move(errorOutput.read);
    m_running->ended = std::move(ended);
    m_running->reader = std::thread([running = m_running.get()] { running->read(); });
}

ChildProcess::~ChildProcess() {
    stop();
}

std::optional<ChildEnd> ChildProcess::end() const {
    const std::lock_guard lock(m_running->mutex);
    return m_running->end;
}

void ChildProcess::stop() {
    if (!m_running->reader.joinable())
        return;
    {
        std::unique_lock lock(m_running->mutex);
        if (!m_running->end) {
            // Not yet reaped, so the group is still this command's.
            m_running->stopping = true;
            ::kill(-m_running->process, SIGTERM);
            if (!m_running->changed.wait_for(lock, std::chrono::seconds(1),
                                             [&] { return m_running->end.has_value(); }))
                ::kill(-m_running->process, SIGKILL);
        }
    }
    m_running->reader.join();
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
