// A folder of many levels: from the press of Load until the end of the present that shows the
// file list, and the memory the open list costs per name. The whole editor runs in this
// process, started the way the program starts, its folder holding the given number of `.pkr`
// files. Each iteration opens the panel with a click on Load and presents; the panel is then
// closed (not timed).
//
// The counter heap_bytes_per_name is what the first open keeps while the panel is shown: the
// growth of the heap in use (glibc's mallinfo2, blocks of the arenas and blocks mapped on their
// own), over the number of names.
//
//   folder_bench --memory NAMES OPENS
// measures the resident size instead, in a process of its own, since what a process once
// touched and freed stays resident: the editor starts in a folder of NAMES levels, the panel is
// opened and closed OPENS times, and it prints (key=value) the growth of VmRSS from before the
// first open to the panel shown the first time, and to the largest seen over all the opens,
// each over the number of names.
#include "EditorSession.h"

#include "application/Application.h"
#include "ui/CommandPanel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace {

long ResidentKb() {
    std::ifstream file("/proc/self/status");
    std::string line;
    while (std::getline(file, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

double HeapInUse() {
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<double>(heap.uordblks + heap.hblkhd);
}

void MakeLevels(const std::filesystem::path& folder, int count) {
    for (int index = 0; index < count; ++index) {
        char name[32];
        std::snprintf(name, sizeof name, "level-%06d.pkr", index);
        const int fd = ::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            throw std::runtime_error("cannot make the level files");
        ::close(fd);
    }
}

void Click(platform::Application& application, platform::Control& control) {
    const platform::Point at = control.screenPosition() + platform::Point{5, 5};
    application.deliver(platform::MouseButtonEvent{platform::ButtonAction::Press,
                                                   platform::MouseButton::Left, 0, at, 1});
    application.deliver(platform::MouseButtonEvent{platform::ButtonAction::Release,
                                                   platform::MouseButton::Left, 0, at, 1});
}

void LoadClickToListDrawn(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    bench::EditorSession editor;
    MakeLevels(editor.folder(), count);
    editor.start();
    platform::Application& application = editor.application();
    ui::FilePanel& panel = editor.mainWindow().filePanel();
    platform::Control& load = editor.mainWindow().commandPanel().button(ui::Command::Load);
    const double before = HeapInUse();
    bool first = true;
    for (auto _ : state) {
        Click(application, load);
        application.idlePass();
        state.PauseTiming();
        if (first) {
            first = false;
            const double growth = HeapInUse() - before;
            state.counters["heap_bytes_per_name"] = count > 0 ? growth / count : 0;
            state.counters["heap_growth_kb"] = growth / 1024;
            state.counters["names"] = static_cast<double>(panel.files().itemCount());
        }
        Click(application, panel.closeButton());
        application.idlePass();
        state.ResumeTiming();
    }
}

int ResidentGrowth(int count, int opens) {
    bench::EditorSession editor;
    MakeLevels(editor.folder(), count);
    editor.start();
    platform::Application& application = editor.application();
    ui::FilePanel& panel = editor.mainWindow().filePanel();
    platform::Control& load = editor.mainWindow().commandPanel().button(ui::Command::Load);
    const long before = ResidentKb();
    long first = 0;
    long most = 0;
    for (int open = 0; open < opens; ++open) {
        Click(application, load);
        application.idlePass();
        const long now = ResidentKb();
        if (open == 0)
            first = now;
        most = std::max(most, now);
        Click(application, panel.closeButton());
        application.idlePass();
    }
    const double names = std::max(1, panel.files().itemCount());
    std::printf("names=%d\nopens=%d\n", panel.files().itemCount(), opens);
    std::printf("rss_before_kb=%ld\nrss_first_open_kb=%ld\nrss_most_kb=%ld\n", before, first, most);
    std::printf("rss_first_open_bytes_per_name=%.3f\n", 1024.0 * (first - before) / names);
    std::printf("rss_most_bytes_per_name=%.3f\n", 1024.0 * (most - before) / names);
    return 0;
}

} // namespace

BENCHMARK(LoadClickToListDrawn)
    ->Arg(0)
    ->Arg(100000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--memory") == 0)
        return ResidentGrowth(std::stoi(argv[2]), std::stoi(argv[3]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
