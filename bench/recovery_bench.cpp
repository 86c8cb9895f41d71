// Painting with the unsaved work kept for recovery against painting without: the CPU of this
// process (every thread, the recovery writer's included) per 1,000 presses (of 3,000 a round, so
// that the clock's and the machine's noise stay small beside the figure), each a press and its
// release on a cell followed by the frame that shows it, handed to the editor as its loop hands
// them (the editor in this process, on the display the environment gives). With recovery the
// editor keeps its copy in a scratch state folder, as the program does; without, it runs as it
// does when its state folder cannot be written. Rounds alternate between the two and the medians
// count. Then the CPU of the editor holding an unsaved copy, idle for a few seconds: the writer
// waits with no timeout, so it should cost nothing.
//   recovery_bench [--presses=N (3000)] [--rounds=R (9)] [--idle-seconds=S (5)] [--rows=FILE]
// Prints key=value lines; with --rows the figures also go to the performance report.
#include "EditorSession.h"

#include "TemporaryFolder.h"
#include "app/Recovery.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Presses on the cells one after the other, the type changing on every pass over the level, so
// that every press changes a cell; then waits for the copy to be on disk. The CPU in seconds.
double Paint(bench::EditorSession& editor, platform::Point& pointer, int presses,
             app::Recovery* recovery) {
    const double start = ProcessCpuSeconds();
    for (int press = 0; press < presses; ++press) {
        const level::CellIndex cell = press % level::kCellCount;
        if (cell == 0) {
            const int type = 1 + (press / level::kCellCount) % 4;
            editor.application().deliver(
                platform::KeyEvent{static_cast<platform::Key>('0' + type), 0});
        }
        pointer = bench::CellCentre(cell);
        for (platform::ButtonAction action :
             {platform::ButtonAction::Press, platform::ButtonAction::Release})
            editor.application().deliver(
                platform::MouseButtonEvent{action, platform::MouseButton::Left, 0, pointer, 1});
        editor.application().idlePass();
    }
    if (recovery)
        recovery->flush();
    return ProcessCpuSeconds() - start;
}

std::string Number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    int presses = 3000;
    int rounds = 9;
    double idleSeconds = 5;
    std::string rows;
    for (int index = 1; index < argc; ++index) {
        const std::string word = argv[index];
        if (word.starts_with("--presses="))
            presses = std::atoi(word.c_str() + 10);
        else if (word.starts_with("--rounds="))
            rounds = std::atoi(word.c_str() + 9);
        else if (word.starts_with("--idle-seconds="))
            idleSeconds = std::atof(word.c_str() + 15);
        else if (word.starts_with("--rows="))
            rows = word.substr(7);
        else {
            std::fprintf(stderr, "recovery_bench: unknown argument %s\n", word.c_str());
            return 2;
        }
    }
    try {
        testsupport::TemporaryFolder state("recovery-bench");
        std::vector<double> with;
        std::vector<double> without;
        double idleCpu = 0;
        for (int round = 0; round < 2 * rounds; ++round) {
            const bool kept = round % 2 == 0;
            std::unique_ptr<app::Recovery> recovery;
            if (kept)
                recovery = std::make_unique<app::Recovery>(
                    state.path() / ("round-" + std::to_string(round)), [] {});
            bench::EditorSession editor;
            if (recovery)
                editor.mainWindow().keepRecoveryIn(*recovery);
            editor.start();
            platform::Point pointer = bench::CellCentre(0);
            editor.application().setPointerReader([&pointer] { return pointer; });
            editor.application().idlePass();
            const double cpu = Paint(editor, pointer, presses, recovery.get());
            (kept ? with : without).push_back(cpu * 1000.0 / presses * 1000.0);
            if (kept && round == 0) {
                // Idle with an unsaved copy on disk: nothing should run.
                const double before = ProcessCpuSeconds();
                std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
                idleCpu = 100.0 * (ProcessCpuSeconds() - before) / idleSeconds;
            }
            if (recovery)
                recovery->end();
        }
        const double withMedian = Median(with);
        const double withoutMedian = Median(without);
        const double ratio = withMedian / withoutMedian;
        std::printf("presses=%d\nrounds=%d\ncpu_ms_per_1000_with=%s\ncpu_ms_per_1000_without=%s\n"
                    "ratio=%s\nidle_cpu_percent_with_copy=%s\n",
                    presses, rounds, Number(withMedian).c_str(), Number(withoutMedian).c_str(),
                    Number(ratio).c_str(), Number(idleCpu).c_str());
        if (!rows.empty()) {
            std::ofstream out(rows);
            out << "{\"section\": \"Unsaved work kept for recovery\", \"rows\": [\n"
                << "{\"figure\": \"CPU per 1,000 presses with recovery (median of " << rounds
                << " rounds)\", \"value\": " << Number(withMedian)
                << ", \"unit\": \"ms\", \"digits\": 1},\n"
                << "{\"figure\": \"CPU per 1,000 presses without recovery (median of " << rounds
                << " rounds)\", \"value\": " << Number(withoutMedian)
                << ", \"unit\": \"ms\", \"digits\": 1},\n"
                << "{\"figure\": \"painting with recovery / without\", \"value\": " << Number(ratio)
                << ", \"unit\": \"x\", \"digits\": 3, \"goal\": {\"at_most\": 1.05}},\n"
                << "{\"figure\": \"CPU of the idle editor holding an unsaved copy, over "
                << Number(idleSeconds) << " s\", \"value\": " << Number(idleCpu)
                << ", \"unit\": \"%\", \"digits\": 3, \"goal\": {\"at_most\": 0.2}}\n"
                << "], \"method\": \"`bench/recovery_bench`: the editor in the benchmark's process "
                   "on the bench's X server; each round hands it "
                << presses
                << " presses on the cells in turn, each with the frame that shows it, as its loop "
                   "does, and waits until the recovery copy is on disk; the process's CPU time "
                   "(every thread, the recovery writer's included) per 1,000 presses. Rounds with "
                   "recovery (a copy kept in a scratch state folder) and without (as the editor "
                   "runs when its state folder cannot be written) alternate; medians. The idle "
                   "figure is the process's CPU over a few seconds after a round with recovery, "
                   "its copy on disk.\"}\n";
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "recovery_bench: %s\n", error.what());
        return 1;
    }
}
