/*
 * Starts a program with fork and exec, giving it this process's environment with the options'
 * changes, standard input from /dev/null, and output and errors in files, then tracks it until it
 * ends. running, waitForExit, kill and stop share processId and exitStatus. exitStatus is set once
 * the child has been reaped, and from then on none of them waits on or signals that id again.
 * runCommand keeps its ChildProcess in an inner scope, so the child is killed and reaped before
 * its captured files are read.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

extern char** environ;

namespace window_test {
namespace {

using Clock = std::chrono::steady_clock;

// Builds the child's environment. environ is copied into a map keyed by name, so an option for the
// same name replaces the value and the result comes out sorted by name; entries without '=' are
// dropped. Example: PATH=/bin with the options {DISPLAY: ":190", WAYLAND_DISPLAY: nullopt} gives
// DISPLAY=:190 and PATH=/bin, with WAYLAND_DISPLAY removed.
std::vector<std::string> childEnvironment(const LaunchOptions& options) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        auto equals = text.find('=');
        if (equals != std::string::npos) {
            variables[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    for (const auto& [name, value] : options.environment) {
        if (value) {
            variables[name] = *value;
        } else {
            variables.erase(name);
        }
    }
    std::vector<std::string> result;
    for (const auto& [name, value] : variables) {
        result.push_back(name + "=" + value);
    }
    return result;
}

// The pointers point into the strings of texts, so texts must outlive them and must not change
// size. The trailing null ends the array, as exec expects.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void becomeChild(const char* workingFolder, const char* outputFile,
                              const char* errorFile, char** arguments, char** environment) {
    // Should the test process die without cleaning up, its X server and editor go with it; a
    // terminated X server still removes its lock file.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent sees these failures through waitForExit: 126 when the folder or a file cannot be
    // set up, and 127 when execvpe returns.
    if (workingFolder != nullptr && chdir(workingFolder) != 0) {
        _exit(126);
    }
    int input = open("/dev/null", O_RDONLY);
    int output = open(outputFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int errors = open(errorFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (input < 0 || output < 0 || errors < 0) {
        _exit(126);
    }
    // The opened descriptors replace standard input, output and error, so the program writes
    // straight into the chosen files.
    dup2(input, 0);
    dup2(output, 1);
    dup2(errors, 2);
    execvpe(arguments[0], arguments, environment);
    _exit(127);
}

} // namespace

ChildProcess::ChildProcess(const LaunchOptions& options) {
    if (options.arguments.empty()) {
        throw std::invalid_argument("no program to start");
    }
    // Every string and pointer array is built here, before fork, so the child only passes on
    // memory it inherited.
    std::vector<std::string> argumentTexts = options.arguments;
    std::vector<std::string> environmentTexts = childEnvironment(options);
    std::vector<char*> arguments = pointersTo(argumentTexts);
    std::vector<char*> environment = pointersTo(environmentTexts);
    std::string workingFolder = options.workingFolder.string();
    std::string outputFile = options.outputFile.empty() ? "/dev/null" : options.outputFile.string();
    std::string errorFile = options.errorFile.empty() ? "/dev/null" : options.errorFile.string();

    processId = fork();
    if (processId < 0) {
        throw std::system_error(errno, std::generic_category(), "fork");
    }
    if (processId == 0) {
        becomeChild(workingFolder.empty() ? nullptr : workingFolder.c_str(), outputFile.c_str(),
                    errorFile.c_str(), arguments.data(), environment.data());
    }
}

ChildProcess::~ChildProcess() {
    kill();
}

// Turns a wait status into one number: the exit code for a normal end, or 128 + the signal number
// when a signal ended it; SIGKILL (9) gives 137. Any other status leaves exitStatus empty.
void ChildProcess::reap(int waitStatus) {
    if (WIFEXITED(waitStatus)) {
        exitStatus = WEXITSTATUS(waitStatus);
    } else if (WIFSIGNALED(waitStatus)) {
        exitStatus = 128 + WTERMSIG(waitStatus);
    }
}

// Polls without blocking. waitpid returns 0 while the child runs and the child's id once it has
// ended, and the child is reaped then. Any other result reports it as not running without setting
// an exit status.
bool ChildProcess::running() {
    if (exitStatus) {
        return false;
    }
    int waitStatus = 0;
    pid_t result = waitpid(processId, &waitStatus, WNOHANG);
    if (result == processId) {
        reap(waitStatus);
        return !exitStatus;
    }
    return result == 0;
}

// Polls every 10 ms. A zero timeout checks once. The result can be nullopt even after running()
// turns false, when no exit status was ever recorded.
std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    while (running()) {
        if (Clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return exitStatus;
}

// Waits, blocking, for the killed child. If waitpid does not report the child, 137 is recorded
// anyway, so later calls do not signal the id again.
void ChildProcess::kill() {
    if (processId <= 0 || exitStatus) {
        return;
    }
    ::kill(processId, SIGKILL);
    int waitStatus = 0;
    if (waitpid(processId, &waitStatus, 0) == processId) {
        reap(waitStatus);
    }
    if (!exitStatus) {
        exitStatus = 128 + SIGKILL;
    }
}

void ChildProcess::stop(std::chrono::milliseconds grace) {
    // running() reaps a child that has already ended, so no SIGTERM goes to an id that is no
    // longer this child's.
    if (processId <= 0 || !running()) {
        return;
    }
    ::kill(processId, SIGTERM);
    if (!waitForExit(grace)) {
        kill();
    }
}

// options is taken by value so its output and error files can be replaced with the capture
// folder's. After a timeout, the status is -1 and the output is whatever was written before the
// kill.
CommandResult runCommand(LaunchOptions options, std::chrono::milliseconds timeout) {
    TemporaryFolder capture;
    options.outputFile = capture.path() / "output";
    options.errorFile = capture.path() / "errors";
    CommandResult result;
    {
        ChildProcess child(options);
        result.status = child.waitForExit(timeout).value_or(-1);
    }
    result.output = readWholeFile(options.outputFile);
    result.errors = readWholeFile(options.errorFile);
    return result;
}

// A file that cannot be opened reads as an empty string.
std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// An existing file is cut to nothing first. The function throws when opening or writing fails.
void writeWholeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!stream) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace window_test
