// Click to visible: from a mouse press handed to the message loop until the display server has
// copied the frame that shows the painted tile into the window (a present itself returns once
// the server has been asked to). The editor runs its own loop (Application::run, with its frame
// pacing) on a thread of its own; the benchmark thread posts SDL mouse events into SDL's queue,
// which is what the window system's input becomes, and waits for the frame.
//
// - AfterIdle: the last present was long ago (the editor sleeps in the event wait), so the
//   press is shown by the very next pass: about one frame's cost plus the wake-up.
// - RightAfterPresent: the press arrives just after a present, so pacing holds the frame back
//   until one frame interval has passed: the worst case, one interval plus the frame's cost.
//
// Each repetition is one click; the median and the maximum over the repetitions are reported.
#include "WatchedEditor.h"

#include "level/LevelGrid.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

using bench::Clock;

constexpr level::TileType kPaintedType = 1;

// What the editor thread tells the benchmark thread, beside the frames.
struct Shared : bench::EditorWatch {
    Shared() { pointer = {31, 22}; }
    std::uint64_t pressesHandled = 0; // presses the canvas has received
    std::uint64_t pressesShown = 0;   // of those, the ones a finished present has shown
};

void PushButton(Uint32 type, platform::Point windowPosition) {
    SDL_Event event{};
    event.type = type;
    event.button.type = type;
    event.button.timestamp = SDL_GetTicks();
    event.button.which = 0;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = windowPosition.x;
    event.button.y = windowPosition.y;
    SDL_PushEvent(&event);
}

class Clicker {
public:
    explicit Clicker(Shared& shared) : m_shared(shared) {}

    // Posts a press and its release on the next grid cell; returns the moment of posting.
    Clock::time_point click() {
        const level::CellIndex cell = m_nextCell;
        m_nextCell = (m_nextCell + 1) % level::kCellCount;
        const platform::Point at = bench::CellCentre(cell);
        platform::Point inWindow;
        {
            std::lock_guard lock(m_shared.mutex);
            m_shared.pointer = at;
            m_target = m_shared.pressesHandled + 1;
            inWindow = {at.x + m_shared.pictureOffset.x, at.y + m_shared.pictureOffset.y};
        }
        const Clock::time_point posted = Clock::now();
        PushButton(SDL_MOUSEBUTTONDOWN, inWindow);
        PushButton(SDL_MOUSEBUTTONUP, inWindow);
        return posted;
    }

    // Waits for the frame that shows the last click; returns when it was on screen, or
    // nothing when no frame showed it within two seconds (the program is not the active one).
    std::optional<Clock::time_point> waitShown() {
        std::unique_lock lock(m_shared.mutex);
        if (!m_shared.changed.wait_for(lock, std::chrono::seconds(2),
                                       [&] { return m_shared.pressesShown >= m_target; }))
            return std::nullopt;
        return m_shared.lastPresentEnd;
    }

    Clock::time_point lastPresentEnd() {
        std::lock_guard lock(m_shared.mutex);
        return m_shared.lastPresentEnd;
    }

private:
    Shared& m_shared;
    level::CellIndex m_nextCell = 0;
    std::uint64_t m_target = 0;
};

double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

void AfterIdle(benchmark::State& state, Shared& shared) {
    Clicker clicker(shared);
    for (auto _ : state) {
        // Long after the last present: the loop is asleep in the event wait.
        std::this_thread::sleep_until(clicker.lastPresentEnd() + std::chrono::milliseconds(100));
        const Clock::time_point posted = clicker.click();
        const std::optional<Clock::time_point> shown = clicker.waitShown();
        if (!shown) {
            state.SkipWithError("no frame showed the click");
            break;
        }
        state.SetIterationTime(Seconds(*shown - posted));
    }
}

void RightAfterPresent(benchmark::State& state, Shared& shared) {
    Clicker clicker(shared);
    for (auto _ : state) {
        clicker.click();
        const std::optional<Clock::time_point> previous = clicker.waitShown();
        // At once after that frame was on screen.
        const Clock::time_point posted = clicker.click();
        const std::optional<Clock::time_point> shown = clicker.waitShown();
        if (!previous || !shown) {
            state.SkipWithError("no frame showed the click");
            break;
        }
        state.SetIterationTime(Seconds(*shown - posted));
        state.counters["since_present_us"] = 1e6 * Seconds(posted - *previous);
    }
}

double Maximum(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // The editor with the painted type chosen, counting the presses its canvas
    // receives; a frame on screen shows every press handled before it.
    Shared shared;
    const bench::WatchedEditor editor(
        shared, "latency_bench",
        [&shared](bench::EditorSession& session) {
            app::MainWindow& mainWindow = session.mainWindow();
            mainWindow.chooseTileType(kPaintedType, {});
            mainWindow.canvas().onMouseDown =
                [&shared, &mainWindow](const platform::MouseButtonEvent& event) {
                    mainWindow.paintCell(event);
                    std::lock_guard lock(shared.mutex);
                    ++shared.pressesHandled;
                };
        },
        [&shared] { shared.pressesShown = shared.pressesHandled; });
    int status = 0;
    if (!bench::WaitForFirstFrame(shared)) {
        status = 1;
    } else {
        for (auto* registered :
             {benchmark::RegisterBenchmark("ClickToVisible/AfterIdle", AfterIdle, std::ref(shared)),
              benchmark::RegisterBenchmark("ClickToVisible/RightAfterPresent", RightAfterPresent,
                                           std::ref(shared))})
            registered->UseManualTime()
                ->Iterations(1)
                ->Repetitions(15)
                ->ComputeStatistics("max", Maximum)
                ->Unit(benchmark::kMillisecond);
        try {
            benchmark::RunSpecifiedBenchmarks();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "latency_bench: %s\n", error.what());
            status = 1;
        }
    }
    benchmark::Shutdown();
    return status;
}
