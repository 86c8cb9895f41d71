/*
 * Starts git with posix_spawnp, with its standard input from /dev/null and its output and errors
 * on two pipes. It reads both pipes with poll until each ends, then waits for git and turns how it
 * ended into an exit status. Pipe and SpawnActions release their descriptors and spawn actions on
 * every path, including a throw.
 */
#include "tool/GitProcess.h"

#include "tool/ToolFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tool {

namespace {

// The two ends of a pipe, closed when the object goes.
struct Pipe {
    // -1 marks an end already closed, so closeEnd and the destructor never close a descriptor
    // twice.
    int ends[2] = {-1, -1};
    Pipe() {
        if (::pipe(ends) != 0)
            throw Failure{kTrouble,
                          std::string("git: cannot make a pipe: ") + std::strerror(errno)};
        // Close-on-exec keeps these ends out of git itself. The dup2 actions give git its own
        // copies on 1 and 2, and dup2 leaves those without close-on-exec.
        for (const int end : ends)
            ::fcntl(end, F_SETFD, FD_CLOEXEC);
    }
    ~Pipe() {
        closeEnd(0);
        closeEnd(1);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void closeEnd(int end) {
        if (ends[end] >= 0)
            ::close(ends[end]);
        ends[end] = -1;
    }
};

struct SpawnActions {
    posix_spawn_file_actions_t actions;
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
};

} // namespace

GitResult RunGit(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                 std::size_t limit) {
    std::vector<std::string> words{"git"};
    if (!folder.empty()) {
        words.push_back("-C");
        words.push_back(folder.string());
    }
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into words, so words must outlive the spawn.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    Pipe output, errors;
    SpawnActions spawn;
    // Standard input is /dev/null, so git never waits for input from the terminal.
    posix_spawn_file_actions_addopen(&spawn.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&spawn.actions, output.ends[1], 1);
    posix_spawn_file_actions_adddup2(&spawn.actions, errors.ends[1], 2);
    pid_t child = -1;
    if (const int failed =
            posix_spawnp(&child, "git", &spawn.actions, nullptr, argv.data(), environ))
        throw Failure{kTrouble, std::string("git: cannot start it: ") + std::strerror(failed)};
    // The parent's write ends are closed after the spawn; while one stays open, the read side
    // never sees end of file.
    output.closeEnd(1);
    errors.closeEnd(1);

    GitResult result;
    pollfd ends[2] = {{output.ends[0], POLLIN, 0}, {errors.ends[0], POLLIN, 0}};
    int open = 2;
    char buffer[65536];
    // Both pipes are read together, so git cannot block on a full error pipe while the parent
    // reads only output.
    while (open > 0) {
        if (::poll(ends, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int index = 0; index < 2; ++index) {
            if (ends[index].fd < 0 || ends[index].revents == 0)
                continue;
            const ssize_t got = ::read(ends[index].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            // A read of 0 is end of file, and a read error other than EINTR also ends that pipe.
            // Setting fd to -1 makes poll ignore the entry.
            if (got <= 0) {
                ends[index].fd = -1;
                --open;
                continue;
            }
            std::string& text = index == 0 ? result.output : result.errors;
            // Output keeps at most limit bytes; anything beyond that is read and dropped, so git
            // still runs to its end. Errors are kept whole. Example: limit 10 with 8 bytes kept
            // and 5 more arriving gives room 2, appends 2 bytes and sets truncated.
            const std::size_t room =
                index == 0 ? limit - std::min(limit, text.size()) : static_cast<std::size_t>(got);
            text.append(buffer, std::min(room, static_cast<std::size_t>(got)));
            if (room < static_cast<std::size_t>(got))
                result.truncated = true;
        }
    }
    // Closed before the wait, so that git cannot be left writing into a pipe no one reads.
    output.closeEnd(0);
    errors.closeEnd(0);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A git ended by a signal reports 128 plus the signal number, as shells do; signal 9 gives
    // 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Some systems report a failed exec as the child ending with 127 rather than as an error from
    // posix_spawnp.
    if (result.status == 127 && result.output.empty())
        throw Failure{kTrouble, "git: cannot start it (is git installed?)"};
    return result;
}

} // namespace tool
