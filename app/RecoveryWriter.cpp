// The recovery copy written by a thread of its own, on the schedule of WriteSchedule.
#include "app/RecoveryWriter.h"

#include "level/IoError.h"

#include <cstdio>
#include <system_error>
#include <vector>

namespace app {

struct RecoveryWriter::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::condition_variable done;
    WriteSchedule schedule;
    std::optional<level::RecoveryCopy> wanted; // what the disk should hold
    bool removalWanted = false;                // wanted is nothing and the copy may be on disk
    bool busy = false;                         // a write or removal is under way
    bool stopping = false;
    std::vector<std::filesystem::path> replacedFiles;
    std::function<void(const std::string&)> failed;
    level::FileSystem* fileSystem = nullptr;
    std::thread thread;
};

RecoveryWriter::RecoveryWriter(std::filesystem::path copyPath,
                               std::function<void(const std::string& reason)> failed,
                               level::FileSystem& fileSystem)
    : m_copyPath(std::move(copyPath)), m_state(std::make_unique<State>()) {
    m_state->failed = std::move(failed);
    m_state->fileSystem = &fileSystem;
}

void RecoveryWriter::startThread() {
    // Started with the first copy to keep: an editor that paints nothing runs no thread for it.
    if (m_state->thread.joinable() || m_state->stopping)
        return;
    try {
        m_state->thread =
            std::thread([state = m_state.get(), path = m_copyPath] { Write(state, path); });
    } catch (const std::system_error& error) {
        m_state->stopping = true; // no copies then; told once, as a folder that cannot be written
        m_state->failed(error.what());
    }
}

void RecoveryWriter::Write(State* state, const std::filesystem::path& path) {
    std::unique_lock lock(state->mutex);
    while (!state->stopping) {
        if (state->removalWanted) {
            state->removalWanted = false;
            state->busy = true;
            lock.unlock();
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
            lock.lock();
            state->busy = false;
            state->done.notify_all();
            continue;
        }
        const std::optional<WriteSchedule::Clock::time_point> due = state->schedule.due();
        if (!due) {
            state->changed.wait(lock);
            continue;
        }
        if (WriteSchedule::Clock::now() < *due) {
            state->changed.wait_until(lock, *due);
            continue;
        }
        const level::RecoveryCopy copy = *state->wanted;
        state->schedule.written(WriteSchedule::Clock::now());
        state->busy = true;
        lock.unlock();
        std::optional<std::string> failure;
        try {
            level::WriteRecoveryCopy(path, copy, *state->fileSystem);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        lock.lock();
        if (!failure) {
            for (const std::filesystem::path& replaced : state->replacedFiles) {
                std::error_code ignored;
                std::filesystem::remove(replaced, ignored);
            }
            state->replacedFiles.clear();
        }
        state->busy = false;
        state->done.notify_all();
        if (failure) {
            lock.unlock();
            state->failed(*failure);
            lock.lock();
        }
    }
}

RecoveryWriter::~RecoveryWriter() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->changed.notify_all();
    if (m_state->thread.joinable())
        m_state->thread.join();
}

void RecoveryWriter::keep(std::optional<level::RecoveryCopy> copy) {
    startThread();
    if (!m_state->thread.joinable())
        return;
    {
        std::lock_guard lock(m_state->mutex);
        if (copy) {
            m_state->wanted = std::move(copy);
            // A write already waiting for its time takes the newest copy: the thread need not
            // wake for each press.
            if (m_state->schedule.isPending())
                return;
            m_state->schedule.changed();
        } else {
            m_state->wanted.reset();
            m_state->schedule.dropped();
            // Removed here and now, no disk wait in it; once more by the thread should a write
            // be under way.
            std::error_code ignored;
            std::filesystem::remove(m_copyPath, ignored);
            m_state->removalWanted = m_state->busy;
        }
    }
    m_state->changed.notify_all();
}

void RecoveryWriter::removeAfterFirstWrite(std::vector<std::filesystem::path> files) {
    std::lock_guard lock(m_state->mutex);
    m_state->replacedFiles = std::move(files);
}

void RecoveryWriter::flush() {
    if (!m_state->thread.joinable())
        return;
    std::unique_lock lock(m_state->mutex);
    m_state->done.wait(lock, [&] {
        return !m_state->busy && !m_state->removalWanted && !m_state->schedule.isPending();
    });
}

void RecoveryWriter::finish() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->changed.notify_all();
    if (m_state->thread.joinable())
        m_state->thread.join();
    std::error_code ignored;
    std::filesystem::remove(m_copyPath, ignored);
}

} // namespace app
