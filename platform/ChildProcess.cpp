// The POSIX child process: posix_spawn of /bin/sh -c in the folder, in a process group of its
// own; the spawn itself says when the shell cannot start there.
#include "platform/ChildProcess.h"

#include "level/UniqueHandle.h"
#include "platform/ChildProcessSystem.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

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

class PosixCommand final : public StartedCommand {
public:
    PosixCommand(pid_t process, FileDescriptor errorOutput)
        : m_process(process), m_errorOutput(std::move(errorOutput)) {}

    std::size_t readErrorOutput(std::span<char> buffer) override {
        for (;;) {
            const ssize_t count = ::read(m_errorOutput.get(), buffer.data(), buffer.size());
            if (count < 0 && errno == EINTR)
                continue;
            return count > 0 ? static_cast<std::size_t>(count) : 0;
        }
    }

    void waitForExit() override {
        while (::waitpid(m_process, &m_status, 0) < 0 && errno == EINTR) {
        }
    }

    ChildEnd end(bool stopped) const override {
        ChildEnd result;
        if (stopped) {
            result.how = ChildEnd::How::Stopped;
        } else if (WIFSIGNALED(m_status)) {
            result.how = ChildEnd::How::Signalled;
            result.status = WTERMSIG(m_status);
        } else {
            result.how = ChildEnd::How::Exited;
            result.status = WEXITSTATUS(m_status);
        }
        return result;
    }

    // The whole group: the shell and whatever it started.
    bool askToEnd() override {
        ::kill(-m_process, SIGTERM);
        return true;
    }
    void forceEnd() override { ::kill(-m_process, SIGKILL); }

private:
    pid_t m_process;
    FileDescriptor m_errorOutput;
    int m_status = 0;
};

} // namespace

std::unique_ptr<StartedCommand> StartCommand(const std::string& command,
                                             const std::filesystem::path& folder) {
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
    return std::make_unique<PosixCommand>(process, std::move(errorOutput.read));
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
