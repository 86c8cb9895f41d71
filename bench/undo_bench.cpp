// Undo from key to visible, and what the history costs in memory. The editor runs in this
// process on whatever video driver the environment gives SDL; keys and presses go through the
// application object as the message loop hands them over, and an idle pass composes and shows
// the frame.
//
// - UndoOfNew/KeyToVisible: Ctrl+Z after a New of a full level (264 tiles): the grid comes
//   back, the whole canvas is drawn again and the frame is shown (until the server has copied
//   it, as for every figure here).
// - UndoOfPress/KeyToVisible: Ctrl+Z after one press: one cell drawn again, and the frame.
// - Refresh/WholeScreen: one frame that shows the whole screen, for comparison; the display's
//   frame interval is in the context.
// - HistoryMemory: heap bytes a history holds after 100,000 presses, and after 100,000
//   presses with 1,000 New or Load steps, measured from the allocator.
// - In the context, before the benchmarks: 100,000 presses through the whole editor, and what
//   the heap, the resident size and its peak for this process (which holds a whole editor) were
//   before and after them.
#include "EditorSession.h"

#include "level/LevelHistory.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kControl = static_cast<platform::Modifiers>(platform::Modifier::Control);

// A press and its release on the cell, as the loop delivers them.
void Click(bench::EditorSession& editor, platform::Point& pointer, level::CellIndex cell) {
    pointer = bench::CellCentre(cell);
    for (platform::ButtonAction action :
         {platform::ButtonAction::Press, platform::ButtonAction::Release})
        editor.application().deliver(
            platform::MouseButtonEvent{action, platform::MouseButton::Left, 0, pointer, 1});
}

void SelectType(bench::EditorSession& editor, level::TileType type) {
    editor.application().deliver(platform::KeyEvent{static_cast<platform::Key>('0' + type), 0});
}

// Ctrl+Z handed to the application, then the idle pass that shows it (SDL's update returns once
// the display server has copied the frame); returns the seconds.
double UndoToVisible(bench::EditorSession& editor) {
    const Clock::time_point start = Clock::now();
    editor.application().deliver(platform::KeyEvent{platform::Key::Z, kControl});
    editor.application().idlePass();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void UndoOfNew(benchmark::State& state, bench::EditorSession& editor, platform::Point& pointer) {
    for (auto _ : state) {
        // A full level, then New, shown: none of it is timed.
        for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell) {
            SelectType(editor, 1 + cell % (level::kTileTypeCount - 1));
            Click(editor, pointer, cell);
        }
        editor.mainWindow().newLevel({});
        editor.application().idlePass();
        state.SetIterationTime(UndoToVisible(editor));
    }
}

void UndoOfPress(benchmark::State& state, bench::EditorSession& editor, platform::Point& pointer) {
    level::TileType type = 1;
    for (auto _ : state) {
        type = type == 1 ? 2 : 1;
        SelectType(editor, type);
        Click(editor, pointer, 100);
        editor.application().idlePass();
        state.SetIterationTime(UndoToVisible(editor));
    }
}

void WholeScreen(benchmark::State& state, bench::EditorSession& editor) {
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        editor.application().invalidate();
        editor.application().idlePass();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

double HeapInUse() {
    return static_cast<double>(mallinfo2().uordblks);
}

double ResidentKib() {
    long pages = 0;
    long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

double PeakResidentKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss);
}

void HistoryMemory(benchmark::State& state) {
    for (auto _ : state) {
        // The history alone, filled as the editor fills it.
        const double before = HeapInUse();
        auto presses = std::make_unique<level::LevelHistory>();
        for (int press = 0; press < 100'000; ++press)
            presses->recordCell(press % level::kCellCount, press % 3, press % 3 + 1);
        state.counters["presses_bytes"] = HeapInUse() - before;
        presses.reset();

        const double beforeMixed = HeapInUse();
        auto mixed = std::make_unique<level::LevelHistory>();
        level::LevelGrid grid;
        for (int step = 0; step < 1'000; ++step) {
            const level::LevelGrid previous = grid;
            grid.setCell(step % level::kCellCount, step + 5);
            mixed->recordGrid(previous, grid);
        }
        for (int press = 0; press < 100'000; ++press)
            mixed->recordCell(press % level::kCellCount, press % 3, press % 3 + 1);
        state.counters["presses_and_grids_bytes"] = HeapInUse() - beforeMixed;
        state.counters["steps_kept"] = static_cast<double>(mixed->undoCount());
        mixed.reset();
    }
}

// 100,000 presses through the whole editor, each changing its cell, on an editor whose history
// is still empty: what the heap grew by, and the resident size and its peak before and after.
void PressesThroughTheEditor(bench::EditorSession& editor, platform::Point& pointer) {
    const double peakBefore = PeakResidentKib();
    const double residentBefore = ResidentKib();
    const double heapBefore = HeapInUse();
    for (int press = 0; press < 100'000; ++press) {
        SelectType(editor, 1 + press % 2);
        Click(editor, pointer, 37);
    }
    editor.application().idlePass();
    const auto context = [](const char* key, double value) {
        benchmark::AddCustomContext(key, std::to_string(static_cast<long long>(value)));
    };
    context("editor_heap_growth_bytes", HeapInUse() - heapBefore);
    context("editor_undo_steps", static_cast<double>(editor.mainWindow().history().undoCount()));
    context("rss_before_presses_kib", residentBefore);
    context("rss_after_presses_kib", ResidentKib());
    context("peak_rss_before_presses_kib", peakBefore);
    context("peak_rss_after_presses_kib", PeakResidentKib());
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        bench::EditorSession editor;
        editor.start();
        platform::Point pointer = bench::CellCentre(0);
        editor.application().setPointerReader([&pointer] { return pointer; });
        const int rate = editor.application().display().refreshRate() > 0
                             ? editor.application().display().refreshRate()
                             : 60;
        benchmark::AddCustomContext("framebuffer", editor.framebufferDescription());
        benchmark::AddCustomContext("frame_interval_us", std::to_string(1000000 / rate));

        PressesThroughTheEditor(editor, pointer);
        benchmark::RegisterBenchmark("UndoOfNew/KeyToVisible", UndoOfNew, std::ref(editor),
                                     std::ref(pointer))
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("UndoOfPress/KeyToVisible", UndoOfPress, std::ref(editor),
                                     std::ref(pointer))
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("Refresh/WholeScreen", WholeScreen, std::ref(editor))
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("HistoryMemory", HistoryMemory)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "undo_bench: %s\n", error.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
