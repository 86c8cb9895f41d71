// The whole editor running its real loop (Application::run, with its frame pacing) on a thread of
// its own, watched frame by frame from the benchmark's thread, which posts SDL events into SDL's
// queue as the window system's input would arrive: when each frame is on screen (a present
// returns once the display server has copied it), where the picture sits in the window and the
// display's refresh rate. latency_bench and tools_bench measure through it.
#pragma once

#include "EditorSession.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace bench {

using Clock = std::chrono::steady_clock;

// What the editor's thread tells the benchmark's thread; every member is read and written with
// `mutex` held.
struct EditorWatch {
    std::mutex mutex;
    std::condition_variable changed;
    bool ready = false;            // the first frame is on screen, or the editor could not start
    bool failed = false;           // it could not
    platform::Point pictureOffset; // where the picture sits in the window
    int refreshRate = 0;
    std::uint64_t framesShown = 0;
    Clock::time_point lastPresentEnd;
    platform::Point pointer; // what the program reads as the pointer's position
};

// The editor on a thread of its own, from construction until destruction, which ends its loop
// and waits for the thread.
class WatchedEditor {
public:
    // `prepare` runs on the editor's thread before the loop; `shown` after every frame that is on
    // screen, with `watch.mutex` held. `program` names the benchmark in its messages.
    WatchedEditor(EditorWatch& watch, const char* program,
                  std::function<void(EditorSession&)> prepare, std::function<void()> shown);
    ~WatchedEditor();
    WatchedEditor(const WatchedEditor&) = delete;
    WatchedEditor& operator=(const WatchedEditor&) = delete;

private:
    void run();

    EditorWatch& m_watch;
    const char* m_program;
    std::function<void(EditorSession&)> m_prepare;
    std::function<void()> m_shown;
    std::thread m_thread;
};

// Waits until the editor's first frame is on screen, then adds the video driver and the refresh
// rate to the benchmark's context; false when the editor could not start.
bool WaitForFirstFrame(EditorWatch& watch);

} // namespace bench
