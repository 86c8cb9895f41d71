// The painting tools, measured in the editor's real loop on the X display: a flood fill of all
// 264 cells and a paste of a whole level, from the key posted until the display server has
// copied the frame that shows it, beside one refresh interval; and the CPU the editor's thread
// spends on 100 pointer moves over the grid with the selection frame following them, beside the
// same moves with no mark set (the pointer motion the editor has always had).
//
// The editor runs Application::run on a thread of its own; the benchmark thread posts SDL key
// events into SDL's queue, as latency_bench does with clicks, and moves the display's pointer. With
// --rows=FILE the figures are also written as a section of the performance report (bench/report.py
// reads FILE, RESULTS/tools.rows.json, by itself).
#include "WatchedEditor.h"

#include "level/LevelGrid.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using bench::Clock;

struct Shared : bench::EditorWatch {
    Shared() { pointer = {20, 20}; } // over cell 0
    std::size_t stepsShown = 0;      // undo steps of the level when the last frame was on screen
    pthread_t editorThread{};
};

void PushKey(SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.type = SDL_KEYDOWN;
    event.key.timestamp = SDL_GetTicks();
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
}

// Moves the real pointer of the X display, through a connection of the benchmark's own: the
// editor gets the motion the way a hand's would reach it.
class Pointer {
public:
    Pointer() : m_display(XOpenDisplay(nullptr)) {}
    ~Pointer() {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Pointer(const Pointer&) = delete;
    Pointer& operator=(const Pointer&) = delete;

    bool isOpen() const { return m_display != nullptr; }
    void moveTo(platform::Point onScreen) {
        XWarpPointer(m_display, None, DefaultRootWindow(m_display), 0, 0, 0, 0, onScreen.x,
                     onScreen.y);
        XFlush(m_display);
    }

private:
    Display* m_display;
};

double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// Waits until a frame on screen shows the level with `steps` undo steps.
std::optional<Clock::time_point> WaitForSteps(Shared& shared, std::size_t steps) {
    std::unique_lock lock(shared.mutex);
    if (!shared.changed.wait_for(lock, std::chrono::seconds(2),
                                 [&] { return shared.stepsShown >= steps; }))
        return std::nullopt;
    return shared.lastPresentEnd;
}

std::size_t StepsShown(Shared& shared) {
    std::lock_guard lock(shared.mutex);
    return shared.stepsShown;
}

struct Samples {
    std::vector<double> fill, paste;           // seconds, key to visible
    std::vector<double> following, motionOnly; // CPU seconds per 100 moves
};

double Median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Maximum(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

// Each repetition: type 1 or 2 chosen, then F over cell 0 of a level all of the other type, so
// that all 264 cells change.
void FloodFill(benchmark::State& state, Shared& shared, Samples& samples) {
    static bool ones = false;
    for (auto _ : state) {
        ones = !ones;
        const std::size_t steps = StepsShown(shared);
        PushKey(ones ? SDLK_1 : SDLK_2);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const Clock::time_point posted = Clock::now();
        PushKey(SDLK_f);
        const std::optional<Clock::time_point> shown = WaitForSteps(shared, steps + 1);
        if (!shown) {
            state.SkipWithError("no frame showed the fill");
            break;
        }
        state.SetIterationTime(Seconds(*shown - posted));
        samples.fill.push_back(Seconds(*shown - posted));
    }
}

// Each repetition: the level filled with type 1 (untimed), then Ctrl+V over cell 0 of the
// clipboard's whole level of type 3, which changes all 264 cells.
void PasteLevel(benchmark::State& state, Shared& shared, Samples& samples) {
    for (auto _ : state) {
        // Type 2 then type 1 over the whole level: whatever it held, at least one changes it.
        std::size_t steps = StepsShown(shared);
        PushKey(SDLK_2);
        PushKey(SDLK_f);
        PushKey(SDLK_1);
        PushKey(SDLK_f);
        if (!WaitForSteps(shared, steps + 1)) {
            state.SkipWithError("no frame showed the fill before the paste");
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        steps = StepsShown(shared);
        const Clock::time_point posted = Clock::now();
        PushKey(SDLK_v, KMOD_LCTRL);
        const std::optional<Clock::time_point> shown = WaitForSteps(shared, steps + 1);
        if (!shown) {
            state.SkipWithError("no frame showed the paste");
            break;
        }
        state.SetIterationTime(Seconds(*shown - posted));
        samples.paste.push_back(Seconds(*shown - posted));
    }
}

double ThreadCpuSeconds(pthread_t thread) {
    clockid_t clock{};
    if (pthread_getcpuclockid(thread, &clock) != 0)
        return 0.0;
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// 100 moves of the real pointer, each to the next cell of the grid (from cell 1 on, row by row) 10
// ms after the last (the pace of a hand), with the mark set on cell 0 or not; the editor thread's
// CPU time from the first move until 100 ms after the last.
void PointerMoves(benchmark::State& state, Shared& shared, Samples& samples, bool marked) {
    // Over cell 0: M sets the mark, Escape drops it.
    {
        std::lock_guard lock(shared.mutex);
        shared.pointer = {20, 20};
    }
    PushKey(marked ? SDLK_m : SDLK_ESCAPE);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Pointer pointer;
    if (!pointer.isOpen()) {
        state.SkipWithError("no X display to move the pointer on");
        return;
    }
    for (auto _ : state) {
        std::uint64_t framesBefore = 0;
        {
            std::lock_guard lock(shared.mutex);
            framesBefore = shared.framesShown;
        }
        const double before = ThreadCpuSeconds(shared.editorThread);
        for (int move = 0; move < 100; ++move) {
            // Along the rows, cell by cell, as a hand moves the pointer.
            const level::CellIndex cell = 1 + move;
            const platform::Point at = bench::CellCentre(cell);
            platform::Point inWindow;
            {
                std::lock_guard lock(shared.mutex);
                shared.pointer = at;
                inWindow = {at.x + shared.pictureOffset.x, at.y + shared.pictureOffset.y};
            }
            pointer.moveTo(inWindow);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const double spent = ThreadCpuSeconds(shared.editorThread) - before;
        state.SetIterationTime(spent);
        {
            std::lock_guard lock(shared.mutex);
            state.counters["frames"] = static_cast<double>(shared.framesShown - framesBefore);
        }
        (marked ? samples.following : samples.motionOnly).push_back(spent);
    }
    PushKey(SDLK_ESCAPE);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

void WriteRows(const std::string& path, const Samples& samples, int rate) {
    const double refreshMs = 1000.0 / rate;
    const double following = Median(samples.following);
    const double motionOnly = Median(samples.motionOnly);
    std::ofstream out(path);
    out << "{\"section\": \"Painting tools\", \"rows\": [\n"
        << "{\"figure\": \"Flood fill of all 264 cells, key to visible (median)\", \"value\": "
        << Number(1000 * Median(samples.fill)) << ", \"unit\": \"ms\", \"digits\": 2, "
        << "\"goal\": {\"at_most\": " << Number(refreshMs) << "}},\n"
        << "{\"figure\": \"Flood fill of all 264 cells, key to visible (slowest)\", \"value\": "
        << Number(1000 * Maximum(samples.fill)) << ", \"unit\": \"ms\", \"digits\": 2},\n"
        << "{\"figure\": \"Paste of a whole level, key to visible (median)\", \"value\": "
        << Number(1000 * Median(samples.paste)) << ", \"unit\": \"ms\", \"digits\": 2, "
        << "\"goal\": {\"at_most\": " << Number(refreshMs) << "}},\n"
        << "{\"figure\": \"Paste of a whole level, key to visible (slowest)\", \"value\": "
        << Number(1000 * Maximum(samples.paste)) << ", \"unit\": \"ms\", \"digits\": 2},\n"
        << "{\"figure\": \"100 pointer moves with the selection frame following, editor CPU "
           "(median)\", \"value\": "
        << Number(1000 * following) << ", \"unit\": \"ms\", \"digits\": 2},\n"
        << "{\"figure\": \"100 pointer moves with no mark set, editor CPU (median)\", \"value\": "
        << Number(1000 * motionOnly) << ", \"unit\": \"ms\", \"digits\": 2},\n"
        << "{\"figure\": \"  frame following / no mark\", \"value\": "
        << Number(motionOnly > 0 ? following / motionOnly : 0) << ", \"unit\": \"×\", "
        << "\"digits\": 2, \"goal\": {\"at_most\": 1.1}}\n"
        << "], \"method\": \"`bench/tools_bench`: the editor runs its real loop on a thread of "
           "its own on the Xvfb display (refresh "
        << rate
        << " Hz, the goal of the two key-to-visible rows is one refresh interval). The "
           "benchmark thread posts SDL key events and waits until the display server has copied "
           "the first frame that shows the level changed: F over a cell of a level all of "
           "another type fills all 264 cells; Ctrl+V pastes a whole level of another type read "
           "from the clipboard. Pointer moves: the real pointer of the display moved 100 times, 10 "
           "ms apart, each to "
           "the next cell of the grid row by row, with the mark set (the frame follows and is "
           "presented) "
           "or not; the figure is the CPU time of the editor's thread from the first move until "
           "100 ms after the last.\"}\n";
}

} // namespace

int main(int argc, char** argv) {
    std::string rowsPath;
    std::vector<char*> arguments;
    for (int index = 0; index < argc; ++index) {
        if (std::strncmp(argv[index], "--rows=", 7) == 0)
            rowsPath = argv[index] + 7;
        else
            arguments.push_back(argv[index]);
    }
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;

    // The editor, its thread known for its CPU time; a frame on screen shows every step of the
    // level made before it.
    Shared shared;
    app::MainWindow* mainWindow = nullptr;
    const bench::WatchedEditor editor(
        shared, "tools_bench",
        [&shared, &mainWindow](bench::EditorSession& session) {
            shared.editorThread = pthread_self();
            mainWindow = &session.mainWindow();
        },
        [&shared, &mainWindow] { shared.stepsShown = mainWindow->history().undoCount(); });
    int status = 0;
    Samples samples;
    if (!bench::WaitForFirstFrame(shared)) {
        status = 1;
    } else {
        const int rate = shared.refreshRate > 0 ? shared.refreshRate : 60;
        {
            // The clipboard gets a whole level of 3s from the editor itself, on its own thread
            // (which owns the window): 3, F over cell 0, Ctrl+C.
            const std::size_t steps = StepsShown(shared);
            PushKey(SDLK_3);
            PushKey(SDLK_f);
            WaitForSteps(shared, steps + 1);
            PushKey(SDLK_c, KMOD_LCTRL);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        const auto timed = [](benchmark::internal::Benchmark* registered, int repetitions) {
            registered->UseManualTime()
                ->Iterations(1)
                ->Repetitions(repetitions)
                ->ComputeStatistics("max", Maximum)
                ->Unit(benchmark::kMillisecond);
        };
        timed(benchmark::RegisterBenchmark("Tools/FloodFill264/KeyToVisible", FloodFill,
                                           std::ref(shared), std::ref(samples)),
              15);
        timed(benchmark::RegisterBenchmark("Tools/PasteWholeLevel/KeyToVisible", PasteLevel,
                                           std::ref(shared), std::ref(samples)),
              15);
        timed(benchmark::RegisterBenchmark("Tools/PointerMoves100/NoMark/EditorCpu", PointerMoves,
                                           std::ref(shared), std::ref(samples), false),
              5);
        timed(benchmark::RegisterBenchmark("Tools/PointerMoves100/FrameFollowing/EditorCpu",
                                           PointerMoves, std::ref(shared), std::ref(samples), true),
              5);
        try {
            benchmark::RunSpecifiedBenchmarks();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "tools_bench: %s\n", error.what());
            status = 1;
        }
        if (!rowsPath.empty())
            WriteRows(rowsPath, samples, rate);
    }
    benchmark::Shutdown();
    return status;
}
