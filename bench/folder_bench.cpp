// A folder of many levels: from the press of Load until the end of the present that shows the
// file list, and the memory the open list costs per name. The whole editor runs in this
// process, started the way the program starts, its folder holding the given number of `.pkr`
// files. Each iteration opens the panel with a click on Load and presents; the panel is then
// closed (not timed).
//
// The counter rss_bytes_per_name is the growth of the resident size from before the first open
// to the panel shown, divided by the number of names.
#include "EditorSession.h"

#include "platform/Application.h"
#include "ui/CommandPanel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <fstream>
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
    ui::FilePanel& panel = editor.form().filePanel();
    platform::Control& load = editor.form().commands().button(ui::Command::Load);
    const long before = ResidentKb();
    bool first = true;
    for (auto _ : state) {
        Click(application, load);
        application.idlePass();
        state.PauseTiming();
        if (first) {
            first = false;
            state.counters["rss_bytes_per_name"] =
                count > 0 ? 1024.0 * static_cast<double>(ResidentKb() - before) / count : 0;
            state.counters["rss_growth_kb"] = static_cast<double>(ResidentKb() - before);
            state.counters["names"] = static_cast<double>(panel.files().itemCount());
        }
        Click(application, panel.closeButton());
        application.idlePass();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(LoadClickToListDrawn)
    ->Arg(0)
    ->Arg(100000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

BENCHMARK_MAIN();
