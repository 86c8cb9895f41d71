// The designer's loop, measured in the editor's real loop on the X display: F5 to the play
// command started (the level written to its copy, the shell started, the command's first
// step), in a window and from full screen with the switch to the window; a write of the level
// file the editor has loaded to the first frame that shows the new cells (the system's change
// notification, the wake of the editor's event wait, the file read again and drawn); and, read
// from process_probe's idle figures of the whole program started with a level file (--idle=FILE),
// the CPU of an idle editor watching that file.
//
// The editor runs Application::run on a thread of its own, as in tools_bench. The play command
// opens a FIFO that the benchmark thread waits on, so the command's start is seen the moment it
// happens. With --rows=FILE the figures are also written as a section of the performance report.
#include "EditorSession.h"

#include "level/LevelFile.h"
#include "level/LevelGrid.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool ready = false;
    bool failed = false;
    int refreshRate = 0;
    std::size_t stepsShown = 0; // undo steps of the level when the last frame was on screen
    Clock::time_point lastPresentEnd;
    std::filesystem::path level;   // the file the editor loaded at start
    std::filesystem::path started; // the FIFO the play command opens
};

class ObservedTimer : public platform::IdleHandler {
public:
    ObservedTimer(platform::Application& application, app::MainWindow& mainWindow, Shared& shared)
        : m_application(application), m_mainWindow(mainWindow), m_shared(shared) {}
    bool isEnabled() const override { return m_mainWindow.frameTimer().isEnabled(); }
    void idle() override {
        m_mainWindow.frameTimer().idle();
        const Clock::time_point end = Clock::now();
        {
            std::lock_guard lock(m_shared.mutex);
            m_shared.lastPresentEnd = end;
            m_shared.stepsShown = m_mainWindow.history().undoCount();
            if (!m_shared.ready) {
                m_shared.refreshRate = m_application.display().refreshRate();
                m_shared.ready = true;
            }
        }
        m_shared.changed.notify_all();
    }

private:
    platform::Application& m_application;
    app::MainWindow& m_mainWindow;
    Shared& m_shared;
};

void RunEditor(Shared& shared) {
    try {
        bench::EditorSession editor;
        platform::Application& application = editor.application();
        app::MainWindow& mainWindow = editor.mainWindow();
        {
            std::lock_guard lock(shared.mutex);
            shared.level = editor.folder() / "watched.pkr";
            shared.started = editor.folder() / "started";
        }
        level::SaveLevel(shared.level.string(), level::LevelGrid());
        if (::mkfifo(shared.started.c_str(), 0600) != 0)
            throw std::runtime_error("no FIFO for the play command");
        mainWindow.loadAtStart(shared.level);
        mainWindow.setPlayCommand(": > '" + shared.started.string() + "'");
        ObservedTimer timer(application, mainWindow, shared);
        application.setIdleHandler(&timer);
        application.run(mainWindow);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "loop_bench: %s\n", error.what());
    }
    {
        std::lock_guard lock(shared.mutex);
        shared.failed = !shared.ready;
        shared.ready = true;
    }
    shared.changed.notify_all();
}

void PushKey(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.type = SDL_KEYDOWN;
    event.key.timestamp = SDL_GetTicks();
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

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

struct Samples {
    std::vector<double> playInWindow, playFromFullScreen, writeToVisible; // seconds
};

// F5, then the moment the command opens the FIFO (it closes it at once: the reader sees the
// hang-up). From full screen, F11 goes back there first, untimed.
void PlayStarted(benchmark::State& state, Shared& shared, Samples& samples, bool fromFullScreen) {
    for (auto _ : state) {
        if (fromFullScreen) {
            PushKey(SDLK_F11);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        const int fifo = ::open(shared.started.c_str(), O_RDONLY | O_NONBLOCK);
        if (fifo < 0) {
            state.SkipWithError("the FIFO cannot be opened");
            break;
        }
        const Clock::time_point posted = Clock::now();
        PushKey(SDLK_F5);
        pollfd waiting{fifo, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, 5000);
        const Clock::time_point started = Clock::now();
        ::close(fifo);
        if (ready <= 0) {
            state.SkipWithError("the play command never started");
            break;
        }
        state.SetIterationTime(Seconds(started - posted));
        (fromFullScreen ? samples.playFromFullScreen : samples.playInWindow)
            .push_back(Seconds(started - posted));
        // The run ends and is taken before the next.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// The system's calls, with the moment the new file was renamed into place kept: the save syncs
// the folder after that, while the editor may already be loading the file again.
struct TimedRename : level::FileSystem {
    Clock::time_point renamed;
    int rename(const char* from, const char* to) override {
        const int result = level::FileSystem::rename(from, to);
        renamed = Clock::now();
        return result;
    }
};

// The level file written through a temporary file renamed into place, as the level tool and the
// editor save, with cells the editor does not hold; from the rename to the first frame with the
// level loaded again (one more undo step).
void WriteToVisible(benchmark::State& state, Shared& shared, Samples& samples) {
    static level::TileType value = 0; // each repetition writes the next of 1 to 4
    for (auto _ : state) {
        level::LevelGrid grid;
        value = value % 4 + 1;
        for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell)
            grid.setCell(cell, value);
        std::size_t steps = 0;
        {
            std::lock_guard lock(shared.mutex);
            steps = shared.stepsShown;
        }
        TimedRename fileSystem;
        level::SaveLevel(shared.level.string(), grid, fileSystem);
        const Clock::time_point written = fileSystem.renamed;
        std::unique_lock lock(shared.mutex);
        if (!shared.changed.wait_for(lock, std::chrono::seconds(2),
                                     [&] { return shared.stepsShown > steps; })) {
            state.SkipWithError("no frame showed the cells written");
            break;
        }
        const double elapsed = Seconds(shared.lastPresentEnd - written);
        lock.unlock();
        state.SetIterationTime(elapsed);
        samples.writeToVisible.push_back(elapsed);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::map<std::string, std::string> KeyValues(const std::string& path) {
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

void WriteRows(const std::string& path, const Samples& samples, const std::string& idlePath,
               int rate) {
    const std::map<std::string, std::string> idle = KeyValues(idlePath);
    const auto idleValue = [&](const char* key) {
        const auto found = idle.find(key);
        return found == idle.end() ? std::string("null") : found->second;
    };
    std::ofstream out(path);
    out << "{\"section\": \"The designer's loop\", \"rows\": [\n"
        << "{\"figure\": \"F5 to the play command started, in a window (median)\", \"value\": "
        << Number(1000 * Median(samples.playInWindow))
        << ", \"unit\": \"ms\", \"digits\": 2, \"goal\": {\"at_most\": 50}},\n"
        << "{\"figure\": \"F5 to the play command started, in a window (slowest)\", \"value\": "
        << Number(1000 * Maximum(samples.playInWindow)) << ", \"unit\": \"ms\", \"digits\": 2},\n"
        << "{\"figure\": \"F5 to the play command started, from full screen (median)\", "
           "\"value\": "
        << Number(1000 * Median(samples.playFromFullScreen))
        << ", \"unit\": \"ms\", \"digits\": 2, \"goal\": {\"at_most\": 50}},\n"
        << "{\"figure\": \"F5 to the play command started, from full screen (slowest)\", "
           "\"value\": "
        << Number(1000 * Maximum(samples.playFromFullScreen))
        << ", \"unit\": \"ms\", \"digits\": 2},\n"
        << "{\"figure\": \"Level file written elsewhere to the new cells visible (median)\", "
           "\"value\": "
        << Number(1000 * Median(samples.writeToVisible))
        << ", \"unit\": \"ms\", \"digits\": 2, \"goal\": {\"at_most\": 100}},\n"
        << "{\"figure\": \"Level file written elsewhere to the new cells visible (slowest)\", "
           "\"value\": "
        << Number(1000 * Maximum(samples.writeToVisible)) << ", \"unit\": \"ms\", \"digits\": 2},\n"
        << "{\"figure\": \"Idle CPU with the level file watched (utime + stime)\", \"value\": "
        << idleValue("cpu_percent") << ", \"unit\": \"%\", \"digits\": 3, "
        << "\"goal\": {\"at_most\": 0.2}},\n"
        << "{\"figure\": \"  scheduled (run time from schedstat)\", \"value\": "
        << idleValue("scheduled_percent") << ", \"unit\": \"%\", \"digits\": 3}\n"
        << "], \"method\": \"`bench/loop_bench`: the editor runs its real loop on a thread of its "
           "own on the Xvfb display (refresh "
        << rate
        << " Hz), with a level file loaded at start and the play command `: > FIFO`. F5: the "
           "benchmark thread posts the key and waits on the FIFO, which the command opens as "
           "its first step: the time covers the level written to its copy, the shell started "
           "in the level folder and the command run; from full screen F11 first goes back there "
           "(untimed), so the time includes the switch to the window. Written elsewhere: the "
           "benchmark thread saves cells the editor does not hold to the loaded file (a "
           "temporary file renamed into place, as the level tool and the editor save) and waits "
           "until the display server has copied the first frame with the level loaded again. "
           "Idle: `process_probe idle` over the whole program started with a level file, which "
           "it watches, as the idle figures of the whole program are measured.\"}\n";
}

} // namespace

int main(int argc, char** argv) {
    std::string rowsPath;
    std::string idlePath;
    std::vector<char*> arguments;
    for (int index = 0; index < argc; ++index) {
        if (std::strncmp(argv[index], "--rows=", 7) == 0)
            rowsPath = argv[index] + 7;
        else if (std::strncmp(argv[index], "--idle=", 7) == 0)
            idlePath = argv[index] + 7;
        else
            arguments.push_back(argv[index]);
    }
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;

    Shared shared;
    std::thread editor(RunEditor, std::ref(shared));
    {
        std::unique_lock lock(shared.mutex);
        shared.changed.wait(lock, [&] { return shared.ready; });
    }
    int status = 0;
    Samples samples;
    if (shared.failed) {
        status = 1;
    } else {
        const int rate = shared.refreshRate > 0 ? shared.refreshRate : 60;
        benchmark::AddCustomContext("video_driver", SDL_GetCurrentVideoDriver());
        benchmark::AddCustomContext("refresh_rate_hz", std::to_string(rate));
        const auto timed = [](benchmark::internal::Benchmark* registered, int repetitions) {
            registered->UseManualTime()
                ->Iterations(1)
                ->Repetitions(repetitions)
                ->ComputeStatistics("max", Maximum)
                ->Unit(benchmark::kMillisecond);
        };
        timed(benchmark::RegisterBenchmark("Loop/WrittenElsewhere/WriteToVisible", WriteToVisible,
                                           std::ref(shared), std::ref(samples)),
              15);
        timed(benchmark::RegisterBenchmark("Loop/F5/FromFullScreen/KeyToCommandStarted",
                                           PlayStarted, std::ref(shared), std::ref(samples), true),
              10);
        timed(benchmark::RegisterBenchmark("Loop/F5/InAWindow/KeyToCommandStarted", PlayStarted,
                                           std::ref(shared), std::ref(samples), false),
              15);
        // One untimed F5 first: the editor is in the window from then on, and F11 before each
        // full-screen run takes it back to full screen.
        {
            const int fifo = ::open(shared.started.c_str(), O_RDONLY | O_NONBLOCK);
            PushKey(SDLK_F5);
            pollfd waiting{fifo, POLLIN, 0};
            ::poll(&waiting, 1, 5000);
            ::close(fifo);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        try {
            benchmark::RunSpecifiedBenchmarks();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "loop_bench: %s\n", error.what());
            status = 1;
        }
        if (!rowsPath.empty())
            WriteRows(rowsPath, samples, idlePath, rate);
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    editor.join();
    benchmark::Shutdown();
    return status;
}
