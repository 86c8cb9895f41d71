// What the child process does alike on every system, over the started command of its system's
// file: the thread that passes the command's standard error on and keeps its last line, the
// record of how the command ended, and stopping it.
#include "platform/ChildProcess.h"

#include "platform/ChildProcessSystem.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>

namespace platform {

struct ChildProcess::Running {
    std::unique_ptr<StartedCommand> command;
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
        }
        if (!line.empty())
            lastLine = std::move(line);
        command->waitForExit();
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
            // Not yet reaped, so the process (group) is still this command's.
            m_running->stopping = true;
            if (m_running->command->askToEnd() &&
                !m_running->changed.wait_for(lock, std::chrono::seconds(1),
                                             [&] { return m_running->end.has_value(); }))
                m_running->command->forceEnd();
        }
    }
    m_running->reader.join();
}

} // namespace platform
