// Child processes and temporary folders for the real-window tests, each owned by one object that
// cleans up after itself.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "TemporaryFolder.h"

namespace window_test {

// How to start a child. The program (arguments[0]) is looked up on PATH when it has no slash.
struct LaunchOptions {
    std::vector<std::string> arguments;
    // Changes to this process's environment: a value sets the variable, nullopt removes it.
    std::map<std::string, std::optional<std::string>> environment;
    std::filesystem::path workingFolder; // empty: this process's own
    std::filesystem::path outputFile;    // standard output, empty: /dev/null
    std::filesystem::path errorFile;     // standard error, empty: /dev/null
};

// A running child, killed (SIGKILL) and reaped when the object goes away.
class ChildProcess {
public:
    explicit ChildProcess(const LaunchOptions& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t id() const { return processId; }
    bool running();
    // The exit status once the child has ended within the timeout (128 + signal number when a
    // signal ended it), nullopt while it is still running.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    void kill();
    // Asks the child to end (SIGTERM) so that it can clean up, and kills it after the grace time.
    void stop(std::chrono::milliseconds grace);

private:
    void reap(int waitStatus);

    pid_t processId = -1;
    std::optional<int> exitStatus;
};

struct CommandResult {
    int status = -1; // exit status; -1 when the command did not end within its timeout
    std::string output;
    std::string errors;
};

// Runs a command to its end, or kills it after the timeout. Its output and errors are captured.
CommandResult runCommand(LaunchOptions options,
                         std::chrono::milliseconds timeout = std::chrono::seconds(30));

using TemporaryFolder = testsupport::TemporaryFolder;

std::string readWholeFile(const std::filesystem::path& path);
void writeWholeFile(const std::filesystem::path& path, const std::string& bytes);

} // namespace window_test
