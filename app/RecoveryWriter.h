// RecoveryWriter keeps the editor's recovery copy on disk as the level in the editor changes,
// without the editor ever waiting on the disk: the editor hands it the copy to keep, and the copy
// is written (through SaveFile: a temporary file, synced, renamed) at once when the last write is
// a second old or more, else a second after it, always the newest copy handed in. On a desktop
// system a thread of its own writes; in the browser the copy goes to the page's file system at
// once and the page stores it in the browser's storage at most once a second.
#pragma once

#include "level/RecoveryCopy.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace app {

// When a write may happen: the first change after a quiet second is written at once, later ones
// one second after the last write began, so that at most one write a second reaches the disk and
// every change is on it within a second (and the time the write takes).
class WriteSchedule {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kInterval = std::chrono::seconds(1);

    // Something new waits to be written.
    void changed() { m_pending = true; }
    bool isPending() const { return m_pending; }
    // When the waiting change is due; nothing while none waits.
    std::optional<Clock::time_point> due() const;
    // What waited is not to be written after all.
    void dropped() { m_pending = false; }
    // A write of everything that waited began at `at`.
    void written(Clock::time_point at);

private:
    bool m_pending = false;
    std::optional<Clock::time_point> m_lastWrite;
};

class RecoveryWriter {
public:
    // `failed` is told of each write or removal that fails, on the writer's thread.
    RecoveryWriter(std::filesystem::path copyPath,
                   std::function<void(const std::string& reason)> failed,
                   level::FileSystem& fileSystem = level::SystemFileSystem());
    // Stops writing; a copy on disk stays.
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    // The copy to have on disk from now on, or none (removed at once, on the caller's thread: a
    // removal takes no sync).
    void keep(std::optional<level::RecoveryCopy> copy);
    // Files removed once the first copy of this writer is on disk: the copy it takes the place of.
    void removeAfterFirstWrite(std::vector<std::filesystem::path> files);
    // Waits for what is handed in to be on disk (tests and the end of a run).
    void flush();
    // Stops writing and removes the copy.
    void finish();

    const std::filesystem::path& copyPath() const { return m_copyPath; }

private:
    struct State;
    void startThread();
    // The thread's work: writes and removals as they are asked for, until stopped.
    static void Write(State* state, const std::filesystem::path& path);

    std::filesystem::path m_copyPath;
    std::unique_ptr<State> m_state;
};

} // namespace app
