// CPU while the editor's window is being resized, as a user drags its corner: one new size per
// refresh (60 Hz), from 800 x 600 to 1600 x 1200 and back, with the steps of the editor's own
// loop in between (events handled as they come, at most one frame per refresh). Counted: how
// often the whole screen was composed for each size the window had, where the goal is once, and
// the process's CPU over the drag in percent of one core. Runs on the X display in DISPLAY,
// without a window manager, so that every size asked for is the size the window gets; the sizes
// are asked for by a connection of their own, as a window manager's would be.
#include "EditorSession.h"
#include "platform/SdlEvents.h"
#include "toolkit/Control.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <stdexcept>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// A control of one pixel at the picture's corner: every composition of the whole screen paints
// it once, and it counts them by the size of the window at that moment.
class CompositionCounter : public platform::Control {
public:
    CompositionCounter() { setSize({1, 1}); }
    SDL_Window* window = nullptr;
    mutable std::map<std::pair<int, int>, int> bySize; // painting is const

protected:
    void paint(const platform::PixelTarget&, platform::Point, platform::Rect) const override {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window, &width, &height);
        ++bySize[{width, height}];
    }
};

double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

SDL_Window* EditorWindow() {
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* window = SDL_GetWindowFromID(id))
            return window;
    throw std::runtime_error("the editor has no window");
}

::Window X11WindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        throw std::runtime_error("the editor's window is no X11 window");
    return info.info.x11.window;
}

// The editor's loop for one refresh: events as they come, then the frame when one is due.
void RunOneRefresh(platform::Application& application) {
    const Clock::time_point end = Clock::now() + std::chrono::microseconds(1000000 / 60);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        SDL_Event event;
        if (left <= 0 || SDL_WaitEventTimeout(&event, static_cast<int>(left)) == 0)
            break;
        if (auto translated = platform::TranslateEvent(event, application.display().mapping()))
            application.deliver(*translated);
    }
    application.idlePass();
}

void BM_ResizeWindowByDragging(benchmark::State& state) {
    bench::EditorSession session;
    session.application().display().setPresentation(platform::Presentation::Window);
    auto& counter = session.mainWindow().addChild<CompositionCounter>();
    session.start();
    counter.window = EditorWindow();
    const ::Window window = X11WindowOf(counter.window);
    ::Display* resizer = XOpenDisplay(nullptr);
    if (!resizer)
        throw std::runtime_error("no second connection to the X display");
    std::vector<std::pair<int, int>> sizes;
    for (int step = 0; step <= 100; ++step)
        sizes.push_back({800 + step * 8, 600 + step * 6});
    for (int step = 99; step >= 0; --step)
        sizes.push_back({800 + step * 8 + 3, 600 + step * 6 + 1}); // sizes not seen on the way
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        counter.bySize.clear();
        const double cpuBefore = ProcessSeconds();
        const Clock::time_point wallBefore = Clock::now();
        for (const auto& [width, height] : sizes) {
            XResizeWindow(resizer, window, static_cast<unsigned>(width),
                          static_cast<unsigned>(height));
            XFlush(resizer);
            RunOneRefresh(session.application());
        }
        // The last size gets its frame too.
        RunOneRefresh(session.application());
        RunOneRefresh(session.application());
        cpu = ProcessSeconds() - cpuBefore;
        wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
        state.SetIterationTime(wall);
    }
    XCloseDisplay(resizer);
    int most = 0;
    int total = 0;
    for (const auto& [size, count] : counter.bySize) {
        most = std::max(most, count);
        total += count;
    }
    state.counters["sizes_asked"] = static_cast<double>(sizes.size());
    state.counters["sizes_composed"] = static_cast<double>(counter.bySize.size());
    state.counters["compositions"] = total;
    state.counters["most_compositions_for_one_size"] = most;
    state.counters["cpu_percent"] = wall > 0 ? 100.0 * cpu / wall : 0.0;
}
BENCHMARK(BM_ResizeWindowByDragging)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
