// Where the start-up time goes: the program's start-up steps timed one by one, each start in a
// fresh child process (SDL is brought up once per process, as in the program). Prints the
// median of each step over the starts, in milliseconds, as key=value lines.
//
//   startup_steps [starts]      (default 10, after one untimed warm-up start)
#include "app/MainWindow.h"
#include "application/Application.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::array<const char*, 5> kSteps{
    "sdl_and_fonts_ms",      // the application object: SDL video and SDL_ttf
    "main_window_ms",        // the main window: pictures, cursor, icon, controls
    "display_open_ms",       // activation and show: full-screen window up and mapped
    "first_frame_ms",        // the first idle pass: overlay, compose, present
    "leave_full_screen_ms"}; // the quit steps' display shutdown

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// One start, in this (child) process; the step times are written to `out`.
void StartOnce(int out) {
    std::array<double, kSteps.size()> times{};
    Clock::time_point mark = Clock::now();
    const auto lap = [&](std::size_t step) {
        const Clock::time_point now = Clock::now();
        times[step] = Milliseconds(now - mark);
        mark = now;
    };
    {
        platform::Application application(app::kApplicationTitle);
        lap(0);
        app::MainWindow mainWindow(application);
        mainWindow.setProgramFolder(std::filesystem::temp_directory_path() / "");
        lap(1);
        application.start(mainWindow);
        lap(2);
        application.idlePass();
        lap(3);
        mainWindow.canvas().finalize();
        lap(4);
    }
    if (::write(out, times.data(), sizeof times) != static_cast<ssize_t>(sizeof times))
        std::_Exit(2);
    std::_Exit(0);
}

} // namespace

int main(int argc, char** argv) {
    const int starts = argc > 1 ? std::atoi(argv[1]) : 10;
    std::array<std::vector<double>, kSteps.size()> samples;
    for (int run = 0; run <= starts; ++run) {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            return 1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipeEnds[0]);
            StartOnce(pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        std::array<double, kSteps.size()> times{};
        const bool complete =
            ::read(pipeEnds[0], times.data(), sizeof times) == static_cast<ssize_t>(sizeof times);
        ::close(pipeEnds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!complete) {
            std::fprintf(stderr, "startup_steps: a start did not finish\n");
            return 1;
        }
        if (run == 0)
            continue; // warm-up
        for (std::size_t step = 0; step < kSteps.size(); ++step)
            samples[step].push_back(times[step]);
    }
    for (std::size_t step = 0; step < kSteps.size(); ++step) {
        std::vector<double>& values = samples[step];
        std::sort(values.begin(), values.end());
        const std::size_t middle = values.size() / 2;
        const double median =
            values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
        std::printf("%s=%.3f\n", kSteps[step], median);
    }
    return 0;
}
