// The POSIX child process: posix_spawn of /bin/sh -c in the folder, in a process group of its
// own; the spawn itself says when the shell cannot start there.
#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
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

// posix_spawn's attributes and actions, freed when they go.
struct SpawnSettings {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    SpawnSettings() {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSettings() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;
};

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
    // A group of its own, every signal unblocked, and SIGPIPE and SIGHUP as a new program has
    // them; in the folder, standard error into the pipe.
    SpawnSettings settings;
    posix_spawnattr_setpgroup(&settings.attributes, 0);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&settings.attributes, &signals);
    sigaddset(&signals, SIGPIPE);
    sigaddset(&signals, SIGHUP);
    posix_spawnattr_setsigdefault(&settings.attributes, &signals);
    posix_spawnattr_setflags(&settings.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                       POSIX_SPAWN_SETSIGDEF);
    const std::string folderName = folder.string();
    posix_spawn_file_actions_addchdir_np(&settings.actions, folderName.c_str());
    posix_spawn_file_actions_adddup2(&settings.actions, errorOutput.write.get(), STDERR_FILENO);
    char shell[] = "sh";
    char option[] = "-c";
    std::string text = command;
    char* arguments[] = {shell, option, text.data(), nullptr};
    pid_t process = -1;
    const int failure = ::posix_spawn(&process, "/bin/sh", &settings.actions, &settings.attributes,
                                      arguments, environ);
    if (failure != 0)
        throw std::runtime_error("The command cannot start in " + folderName + ": " +
                                 std::strerror(failure));
    errorOutput.write.close();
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
