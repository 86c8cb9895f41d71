/*
 * Runs the editor on a thread of its own and reports to the benchmark's thread through
 * EditorWatch. run builds the session and installs a pointer reader that returns watch.pointer. It
 * wraps the frame timer in WatchedTimer, which stamps each shown frame and records the picture
 * offset and refresh rate on the first. If the editor ends or throws before any frame, failed is
 * set. WaitForFirstFrame blocks until ready is set, and the destructor posts SDL_QUIT and joins.
 */
#include "WatchedEditor.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace bench {

namespace {

// Runs the frame timer, then records that its frame is on screen. The first one also tells where
// the picture sits in the window and that the benchmark may start.
class WatchedTimer : public platform::IdleHandler {
public:
    WatchedTimer(platform::Application& application, platform::IdleHandler& timer,
                 EditorWatch& watch, const std::function<void()>& shown)
        : m_application(application), m_timer(timer), m_watch(watch), m_shown(shown) {}
    bool isEnabled() const override { return m_timer.isEnabled(); }
    void idle() override {
        m_timer.idle();
        // Taken right after the frame timer returns, so lastPresentEnd marks the end of that
        // frame's present.
        const Clock::time_point end = Clock::now();
        {
            std::lock_guard lock(m_watch.mutex);
            m_watch.lastPresentEnd = end;
            ++m_watch.framesShown;
            m_shown();
            if (!m_watch.ready) {
                m_watch.pictureOffset = m_application.display().mapping().offset;
                m_watch.refreshRate = m_application.display().refreshRate();
                m_watch.ready = true;
            }
        }
        // Notified after the lock is released, so woken waiters do not block on it.
        m_watch.changed.notify_all();
    }

private:
    platform::Application& m_application;
    platform::IdleHandler& m_timer;
    EditorWatch& m_watch;
    // Refers to WatchedEditor's m_shown, which outlives this timer inside run.
    const std::function<void()>& m_shown;
};

} // namespace

WatchedEditor::WatchedEditor(EditorWatch& watch, const char* program,
                             std::function<void(EditorSession&)> prepare,
                             std::function<void()> shown)
    : m_watch(watch), m_program(program), m_prepare(std::move(prepare)), m_shown(std::move(shown)),
      m_thread([this] { run(); }) {}

WatchedEditor::~WatchedEditor() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // SDL_QUIT ends the loop in run, and join waits until the session has been torn down.
    SDL_PushEvent(&quit);
    m_thread.join();
}

void WatchedEditor::run() {
    EditorWatch& watch = m_watch;
    try {
        EditorSession editor;
        platform::Application& application = editor.application();
        application.setPointerReader([&watch] {
            std::lock_guard lock(watch.mutex);
            return std::optional<platform::Point>(watch.pointer);
        });
        m_prepare(editor);
        WatchedTimer timer(application, editor.mainWindow().frameTimer(), watch, m_shown);
        application.setIdleHandler(&timer);
        application.run(editor.mainWindow());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", m_program, error.what());
    }
    {
        std::lock_guard lock(watch.mutex);
        // Reached when the loop ends or start-up throws. failed is set only if no frame was shown,
        // and ready is set either way, so WaitForFirstFrame never waits forever.
        watch.failed = !watch.ready;
        watch.ready = true;
    }
    watch.changed.notify_all();
}

bool WaitForFirstFrame(EditorWatch& watch) {
    std::unique_lock lock(watch.mutex);
    watch.changed.wait(lock, [&] { return watch.ready; });
    if (watch.failed)
        return false;
    // A rate of 0 falls back to 60 Hz, making frame_interval_us 1000000 / 60 = 16666.
    const int rate = watch.refreshRate > 0 ? watch.refreshRate : 60;
    benchmark::AddCustomContext("video_driver", SDL_GetCurrentVideoDriver());
    benchmark::AddCustomContext("refresh_rate_hz", std::to_string(rate));
    benchmark::AddCustomContext("frame_interval_us", std::to_string(1000000 / rate));
    return true;
}

} // namespace bench
