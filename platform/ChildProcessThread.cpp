// What the child process does alike on every system, over the started command of its system's
// file: the thread that passes the command's standard error on and keeps its last line, the
// thread that waits for the command's own process and for what it left and then records how the
// command ended, and stopping it with whatever it started.
#include "platform/ChildProcess.h"

#include "platform/ChildProcessSystem.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>

namespace platform {

namespace {

// What is read of standard error once the command has ended, at most: a process that it passed
// the pipe to (and no longer its own) may hold it and write on.
constexpr std::size_t kMostReadAfterTheEnd = 64 * 1024;

// Ends what commands left running (SignalLeftProcesses): asked first, forced a second later.
// Returns when none is left, or after a few seconds of processes that will not go.
void EndLeftProcesses() {
    using Clock = std::chrono::steady_clock;
    if (SignalLeftProcesses(LeftSignal::Ask))
        return;
    const auto asked = Clock::now();
    while (Clock::now() < asked + std::chrono::seconds(1)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (SignalLeftProcesses(LeftSignal::None))
            return;
    }
    // Each one ended may leave its own children to be found by the next round.
    while (Clock::now() < asked + std::chrono::seconds(5)) {
        if (SignalLeftProcesses(LeftSignal::Force))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

struct ChildProcess::Running {
    std::unique_ptr<StartedCommand> command;
    std::function<void()> ended;
    std::thread reader;
    std::thread waiter;
    std::atomic<bool> exited = false;
    std::string lastLine; // the reader's until it is joined
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::optional<ChildEnd> end;
    bool stopping = false;

    void read() {
        std::string line;
        char buffer[4096];
        std::size_t afterTheEnd = 0;
        while (const std::size_t count = command->readErrorOutput(buffer)) {
            // Passed on as it comes, so that the terminal shows what the command says.
            std::fwrite(buffer, 1, count, stderr);
            for (std::size_t index = 0; index < count; ++index) {
                const char letter = buffer[index];
                if (letter == '\n') {
                    if (!line.empty())
                        lastLine = std::move(line);
                    line.clear();
                } else if (letter != '\r' && line.size() < 4096) {
                    line.push_back(letter);
                }
            }
            if (exited && (afterTheEnd += count) > kMostReadAfterTheEnd)
                break;
        }
        if (!line.empty())
            lastLine = std::move(line);
    }

    void wait() {
        command->waitForExit();
        // A game started in the background, or by a launcher that returns at once, is still
        // the command's: it ends when the last of them has.
        command->waitForLeftProcesses();
        // What the pipe holds is read; its end is not waited for.
        exited = true;
        command->stopReading();
        reader.join();
        {
            const std::lock_guard lock(mutex);
            ChildEnd result = command->end(stopping);
            result.lastErrorLine = std::move(lastLine);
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
    m_running->command = StartCommand(command, folder);
    m_running->ended = std::move(ended);
    m_running->reader = std::thread([running = m_running.get()] { running->read(); });
    m_running->waiter = std::thread([running = m_running.get()] { running->wait(); });
}

ChildProcess::~ChildProcess() {
    stop();
}

std::optional<ChildEnd> ChildProcess::end() const {
    const std::lock_guard lock(m_running->mutex);
    return m_running->end;
}

void ChildProcess::stop() {
    if (!m_running->waiter.joinable())
        return;
    {
        std::unique_lock lock(m_running->mutex);
        if (!m_running->end) {
            // Not yet let go, so the process (group) is still this command's.
            m_running->stopping = true;
            if (m_running->command->askToEnd() &&
                !m_running->changed.wait_for(lock, std::chrono::seconds(1),
                                             [&] { return m_running->end.has_value(); }))
                m_running->command->forceEnd();
        }
    }
    // What outlives even that (its parent ended after the signals went) is ended below.
    m_running->command->stopWaiting();
    m_running->waiter.join();
    EndLeftProcesses();
}

} // namespace platform
