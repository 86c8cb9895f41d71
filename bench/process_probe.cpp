// Start-up time, idle CPU and peak memory of a whole program under an X server, measured from
// outside the program: it is started with fork and exec, the X server tells when its top-level
// window is mapped (MapNotify on the root window), and one screen pixel, read back through
// XGetImage, tells when the first frame is on screen. CPU time and memory come from /proc.
//
//   process_probe startup [options] -- program [arguments]
//       --runs N          timed starts, after one untimed warm-up start (default 10)
//       --frame X,Y,R,G,B also wait for the window's pixel (X, Y) to take colour (R, G, B)
//       --versus PROGRAM  start PROGRAM too, in turn with the program (interleaved), and print
//                         its figures beside with the ratios program / PROGRAM
//       --versus-frame X,Y,R,G,B  the pixel PROGRAM's first frame shows (default: as --frame)
//       --settle S        after each first frame wait this long, then read the peak resident
//                         memory (VmHWM) of both
//   process_probe idle [options] -- program [arguments]
//       --seconds S       length of the measuring window (default 20)
//       --settle S        wait this long after the window is mapped / the frame is shown
//       --frame X,Y,R,G,B as above: the window starts after the first frame
//       --also PID        measure the CPU of this process too over the same window (the server)
//       --also-wine PREFIX  and of every other process of that Wine prefix (WINEPREFIX in its
//                         environment: wineserver, explorer, services...), summed
//       --click-check X1,Y1,X2,Y2,PX,PY  after the window, click (X1, Y1) then (X2, Y2) with
//                         xdotool and wait for pixel (PX, PY) to change: shows that the
//                         program was still running its frames
//   process_probe motion [options] -- program [arguments]
//       --runs N          bursts of pointer motion, each over a fresh start (default 10)
//       --events N        motions per burst (default 100); the next is sent once the program
//                         sleeps in its event wait again, looked for from --interval ms
//                         (default 15) after a motion was sent
//       --frame, --versus, --versus-frame  as for startup: the bursts alternate between the
//                         program and PROGRAM, and the ratios program / PROGRAM are printed
//     The program runs under strace from its start; after its first frame, xdotool moves the
//     pointer over the window, each motion to a new place, and every system call of every
//     thread entered from when a motion is sent until the next one is (0.3 s after the last)
//     counts for that motion; printed: the median over all motions, the mean, by name; and the
//     CPU time of all the program's threads over the bursts per motion (strace's stops counted).
//     Between motions the probe reads /proc/PID/schedstat, stat and syscall: the next is sent
//     once the program has run and sleeps in poll again, so that each motion wakes it on its
//     own.
//
// Prints key=value lines; times in milliseconds, CPU in percent of one core, memory in kB.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Colour {
    int red = 0;
    int green = 0;
    int blue = 0;
};

struct FrameCheck {
    int x = 0;
    int y = 0;
    Colour colour;
};

struct Options {
    std::string mode;
    int runs = 10;
    int events = 100;
    double intervalMs = 15;
    double seconds = 20;
    double settle = 0;
    std::optional<FrameCheck> frame;
    std::optional<pid_t> also;
    std::string alsoWine;
    std::vector<int> clickCheck;
    std::vector<char*> command;
    std::vector<char*> versus;
    std::optional<FrameCheck> versusFrame;
};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "process_probe: %s\n", message.c_str());
    std::exit(1);
}

std::vector<int> Numbers(const std::string& text) {
    std::vector<int> values;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ','))
        values.push_back(std::stoi(part));
    return values;
}

Options Parse(int argc, char** argv) {
    if (argc < 2)
        Fail("usage: process_probe startup|idle|motion [options] -- program [arguments]");
    Options options;
    options.mode = argv[1];
    int index = 2;
    for (; index < argc && std::strcmp(argv[index], "--") != 0; ++index) {
        const std::string name = argv[index];
        if (index + 1 >= argc)
            Fail("missing value for " + name);
        const std::string value = argv[++index];
        if (name == "--runs") {
            options.runs = std::stoi(value);
        } else if (name == "--events") {
            options.events = std::stoi(value);
        } else if (name == "--interval") {
            options.intervalMs = std::stod(value);
        } else if (name == "--seconds") {
            options.seconds = std::stod(value);
        } else if (name == "--settle") {
            options.settle = std::stod(value);
        } else if (name == "--frame") {
            const std::vector<int> v = Numbers(value);
            if (v.size() != 5)
                Fail("--frame takes X,Y,R,G,B");
            options.frame = FrameCheck{v[0], v[1], {v[2], v[3], v[4]}};
        } else if (name == "--versus") {
            std::stringstream words(value);
            std::string word;
            while (words >> word)
                options.versus.push_back(strdup(word.c_str()));
            options.versus.push_back(nullptr);
        } else if (name == "--versus-frame") {
            const std::vector<int> v = Numbers(value);
            if (v.size() != 5)
                Fail("--versus-frame takes X,Y,R,G,B");
            options.versusFrame = FrameCheck{v[0], v[1], {v[2], v[3], v[4]}};
        } else if (name == "--also") {
            options.also = static_cast<pid_t>(std::stol(value));
        } else if (name == "--also-wine") {
            options.alsoWine = std::filesystem::absolute(value).lexically_normal().string();
        } else if (name == "--click-check") {
            options.clickCheck = Numbers(value);
            if (options.clickCheck.size() != 6)
                Fail("--click-check takes X1,Y1,X2,Y2,PX,PY");
        } else {
            Fail("unknown option " + name);
        }
    }
    for (++index; index < argc; ++index)
        options.command.push_back(argv[index]);
    if (options.command.empty())
        Fail("no program given after --");
    options.command.push_back(nullptr);
    return options;
}

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

std::optional<pid_t> ParentOf(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::stringstream fields(text.substr(close + 2));
    std::string state;
    long parent = 0;
    if (!(fields >> state >> parent))
        return std::nullopt;
    return static_cast<pid_t>(parent);
}

class Server {
public:
    Server() {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            Fail("cannot open the X display named by DISPLAY");
        XSetErrorHandler(IgnoreErrors);
        m_root = DefaultRootWindow(m_display);
        XSelectInput(m_display, m_root, SubstructureNotifyMask);
        m_pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        XSync(m_display, True);
    }
    ~Server() { XCloseDisplay(m_display); }

    void discardEvents() { XSync(m_display, True); }

    // The first top-level window of `pid`, or of a child of it (a program started through
    // another, as under strace), to be mapped, waiting at most `limit`; and whose it is.
    std::optional<std::pair<Window, pid_t>> waitMapped(pid_t pid, Clock::duration limit) {
        const Clock::time_point deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type != MapNotify || event.xmap.override_redirect)
                    continue;
                const std::optional<pid_t> owner = ownerOf(event.xmap.window);
                if (owner && (*owner == pid || ParentOf(*owner) == pid))
                    return std::pair{event.xmap.window, *owner};
            }
            pollfd descriptor{ConnectionNumber(m_display), POLLIN, 0};
            ::poll(&descriptor, 1, 5);
        }
        return std::nullopt;
    }

    std::optional<Colour> pixel(Window window, int x, int y) {
        XImage* image = XGetImage(m_display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return std::nullopt;
        const unsigned long value = XGetPixel(image, 0, 0);
        const Colour colour{Channel(value, image->red_mask), Channel(value, image->green_mask),
                            Channel(value, image->blue_mask)};
        XDestroyImage(image);
        return colour;
    }

private:
    std::optional<pid_t> ownerOf(Window window) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, window, m_pidAtom, 0, 1, False, XA_CARDINAL, &type,
                               &format, &count, &remaining, &data) != Success ||
            !data)
            return std::nullopt;
        std::optional<pid_t> pid;
        if (type == XA_CARDINAL && format == 32 && count == 1)
            pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
        return pid;
    }

    // A channel of a pixel value widened to 8 bits.
    static int Channel(unsigned long value, unsigned long mask) {
        if (mask == 0)
            return 0;
        int shift = 0;
        while (((mask >> shift) & 1) == 0)
            ++shift;
        const unsigned long full = mask >> shift;
        return static_cast<int>(((value & mask) >> shift) * 255 / full);
    }

    Display* m_display = nullptr;
    Window m_root = 0;
    Atom m_pidAtom = None;
};

bool Near(const Colour& a, const Colour& b) {
    return std::abs(a.red - b.red) <= 8 && std::abs(a.green - b.green) <= 8 &&
           std::abs(a.blue - b.blue) <= 8;
}

pid_t Launch(const Options& options) {
    const pid_t pid = ::fork();
    if (pid < 0)
        Fail("fork failed");
    if (pid == 0) {
        // The program's own output goes with the probe's messages, not with its figures.
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        ::execvp(options.command[0], options.command.data());
        std::perror("process_probe: exec");
        ::_exit(127);
    }
    return pid;
}

void Stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    for (int waited = 0; waited < 500; ++waited) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

struct Started {
    Window window = 0;
    pid_t owner = 0; // the process whose window it is
    double mappedMs = 0;
    std::optional<double> frameMs;
};

// Starts the program and waits for its window (and first frame, when asked). Fails the probe
// when the program shows nothing within ten seconds.
Started StartAndWait(Server& server, const Options& options, pid_t& pid) {
    server.discardEvents();
    const Clock::time_point launched = Clock::now();
    pid = Launch(options);
    const auto mapped = server.waitMapped(pid, std::chrono::seconds(10));
    if (!mapped) {
        Stop(pid);
        Fail(std::string("no window of ") + options.command[0] + " was mapped within 10 s");
    }
    const Window window = mapped->first;
    Started started;
    started.window = window;
    started.owner = mapped->second;
    started.mappedMs = Milliseconds(Clock::now() - launched);
    if (options.frame) {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline) {
            const std::optional<Colour> colour =
                server.pixel(window, options.frame->x, options.frame->y);
            if (colour && Near(*colour, options.frame->colour)) {
                started.frameMs = Milliseconds(Clock::now() - launched);
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (!started.frameMs) {
            Stop(pid);
            Fail("the first frame never showed the expected pixel");
        }
    }
    return started;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void Print(const char* key, double value) {
    std::printf("%s=%.3f\n", key, value);
}

long StatusKb(pid_t pid, const std::string& key);

struct Figures {
    std::vector<double> mapped;
    std::vector<double> framed;
    std::vector<double> peakKb;
};

void PrintFigures(const std::string& prefix, const Figures& figures) {
    const auto print = [&](const std::string& key, double value) {
        Print((prefix + key).c_str(), value);
    };
    print("runs", static_cast<double>(figures.mapped.size()));
    print("mapped_median_ms", Median(figures.mapped));
    print("mapped_min_ms", *std::min_element(figures.mapped.begin(), figures.mapped.end()));
    print("mapped_max_ms", *std::max_element(figures.mapped.begin(), figures.mapped.end()));
    if (!figures.framed.empty()) {
        print("frame_median_ms", Median(figures.framed));
        print("frame_min_ms", *std::min_element(figures.framed.begin(), figures.framed.end()));
        print("frame_max_ms", *std::max_element(figures.framed.begin(), figures.framed.end()));
    }
    if (!figures.peakKb.empty())
        print("vm_hwm_median_kb", Median(figures.peakKb));
}

// The options for the program measured beside the first (--versus): its command and its own
// first-frame pixel where one was given.
Options VersusOptions(const Options& options) {
    Options versus = options;
    versus.command = options.versus;
    if (options.versusFrame)
        versus.frame = options.versusFrame;
    return versus;
}

int Startup(const Options& options) {
    Server server;
    const Options versus = VersusOptions(options);
    const bool interleaved = !options.versus.empty();
    Figures ours;
    Figures theirs;
    const auto once = [&](const Options& which, Figures& figures, bool counted) {
        pid_t pid = 0;
        const Started started = StartAndWait(server, which, pid);
        if (options.settle > 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(options.settle));
            if (counted)
                figures.peakKb.push_back(static_cast<double>(StatusKb(pid, "VmHWM")));
        }
        Stop(pid);
        if (counted) {
            figures.mapped.push_back(started.mappedMs);
            if (started.frameMs)
                figures.framed.push_back(*started.frameMs);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
    // Run 0 of each is a warm-up: caches, fonts, configuration files.
    for (int run = 0; run <= options.runs; ++run) {
        // In turn, the one that goes first alternating, so that neither always follows the other.
        if (interleaved && run % 2 == 1)
            once(versus, theirs, run > 0);
        once(options, ours, run > 0);
        if (interleaved && run % 2 == 0)
            once(versus, theirs, run > 0);
    }
    PrintFigures("", ours);
    if (!interleaved)
        return 0;
    PrintFigures("versus_", theirs);
    if (!ours.framed.empty() && !theirs.framed.empty())
        Print("frame_ratio", Median(ours.framed) / Median(theirs.framed));
    Print("mapped_ratio", Median(ours.mapped) / Median(theirs.mapped));
    if (!ours.peakKb.empty() && !theirs.peakKb.empty())
        Print("vm_hwm_ratio", Median(ours.peakKb) / Median(theirs.peakKb));
    return 0;
}

// utime + stime of the whole process (all its threads), in seconds; clock-tick resolution.
double CpuSeconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        Fail("cannot read /proc/" + std::to_string(pid) + "/stat");
    std::stringstream fields(text.substr(close + 2));
    std::vector<std::string> values;
    std::string value;
    while (fields >> value)
        values.push_back(value);
    // After the name: state is field 3, utime field 14, stime field 15.
    const double ticks = std::stod(values.at(11)) + std::stod(values.at(12));
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Time on a CPU of every thread now alive, from the scheduler, in seconds (ns resolution).
double ScheduledSeconds(pid_t pid) {
    double total = 0;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream file(task.path() / "schedstat");
        double nanoseconds = 0;
        if (file >> nanoseconds)
            total += nanoseconds / 1e9;
    }
    return total;
}

long StatusKb(pid_t pid, const std::string& key) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(file, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::stol(line.substr(key.size() + 1));
    return -1;
}

// The processes other than `except` whose environment names this Wine prefix.
std::vector<pid_t> WineProcesses(const std::string& prefix, pid_t except) {
    std::vector<pid_t> found;
    const std::string wanted = "WINEPREFIX=" + prefix;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const auto pid = static_cast<pid_t>(std::stol(name));
        if (pid == except)
            continue;
        std::ifstream file(entry.path() / "environ");
        std::string variable;
        while (std::getline(file, variable, '\0')) {
            if (variable == wanted || variable == wanted + "/") {
                found.push_back(pid);
                break;
            }
        }
    }
    return found;
}

double ScheduledSeconds(const std::vector<pid_t>& pids) {
    double total = 0;
    for (pid_t pid : pids)
        total += ScheduledSeconds(pid);
    return total;
}

int Idle(const Options& options) {
    Server server;
    pid_t pid = 0;
    const Started started = StartAndWait(server, options, pid);
    Print("mapped_ms", started.mappedMs);
    if (started.frameMs)
        Print("frame_ms", *started.frameMs);
    std::this_thread::sleep_for(std::chrono::duration<double>(options.settle));

    const Clock::time_point begin = Clock::now();
    const double cpuBegin = CpuSeconds(pid);
    const double scheduledBegin = ScheduledSeconds(pid);
    const double alsoBegin = options.also ? ScheduledSeconds(*options.also) : 0;
    // Wine's processes all run before the first frame; the same ones are read at both ends.
    const std::vector<pid_t> wine =
        options.alsoWine.empty() ? std::vector<pid_t>() : WineProcesses(options.alsoWine, pid);
    const double wineBegin = ScheduledSeconds(wine);
    std::this_thread::sleep_for(std::chrono::duration<double>(options.seconds));
    const double cpuEnd = CpuSeconds(pid);
    const double scheduledEnd = ScheduledSeconds(pid);
    const double alsoEnd = options.also ? ScheduledSeconds(*options.also) : 0;
    const double wineEnd = ScheduledSeconds(wine);
    const double wall = std::chrono::duration<double>(Clock::now() - begin).count();

    Print("window_s", wall);
    Print("cpu_percent", 100 * (cpuEnd - cpuBegin) / wall);
    Print("cpu_ms", 1000 * (cpuEnd - cpuBegin));
    Print("scheduled_percent", 100 * (scheduledEnd - scheduledBegin) / wall);
    if (options.also)
        Print("also_scheduled_percent", 100 * (alsoEnd - alsoBegin) / wall);
    if (!options.alsoWine.empty()) {
        Print("wine_processes", static_cast<double>(wine.size()));
        Print("wine_scheduled_percent", 100 * (wineEnd - wineBegin) / wall);
        Print("with_wine_scheduled_percent",
              100 * ((scheduledEnd - scheduledBegin) + (wineEnd - wineBegin)) / wall);
    }

    if (!options.clickCheck.empty()) {
        const std::vector<int>& c = options.clickCheck;
        const std::optional<Colour> before = server.pixel(started.window, c[4], c[5]);
        const std::string command = "xdotool mousemove " + std::to_string(c[0]) + " " +
                                    std::to_string(c[1]) + " click 1 mousemove " +
                                    std::to_string(c[2]) + " " + std::to_string(c[3]) + " click 1";
        bool changed = false;
        if (std::system(command.c_str()) == 0 && before) {
            const Clock::time_point deadline = Clock::now() + std::chrono::seconds(2);
            while (!changed && Clock::now() < deadline) {
                const std::optional<Colour> now = server.pixel(started.window, c[4], c[5]);
                changed = now && !Near(*now, *before);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        Print("click_check", changed ? 1 : 0);
    }

    Print("vm_hwm_kb", static_cast<double>(StatusKb(pid, "VmHWM")));
    Print("vm_rss_kb", static_cast<double>(StatusKb(pid, "VmRSS")));
    Print("threads", static_cast<double>(StatusKb(pid, "Threads")));
    Stop(pid);
    return 0;
}

// A system call of a strace log (`strace -f -ttt`): when it was entered, and its name.
struct Call {
    double time;
    std::string name;
};

// The system calls of the log entered between two times (seconds since the epoch).
std::vector<Call> CallsBetween(const std::string& log, double from, double to) {
    std::vector<Call> calls;
    std::ifstream file(log);
    std::string line;
    while (std::getline(file, line)) {
        std::stringstream fields(line);
        std::string pid;
        double time = 0;
        std::string rest;
        if (!(fields >> pid >> time >> rest) || time < from || time > to)
            continue;
        // Signals, exits and the second halves of calls another thread interrupted.
        if (rest.rfind("---", 0) == 0 || rest.rfind("+++", 0) == 0 || rest.rfind("<...", 0) == 0)
            continue;
        const std::size_t open = rest.find('(');
        if (open != std::string::npos && open > 0)
            calls.push_back({time, rest.substr(0, open)});
    }
    return calls;
}

// Whether the process's main thread sleeps in poll (its event wait), from /proc.
bool WaitingInPoll(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos || close + 2 >= text.size() || text[close + 2] != 'S')
        return false;
    std::ifstream call("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    if (!(call >> number))
        return false;
#ifdef SYS_poll
    if (number == SYS_poll)
        return true;
#endif
    return number == SYS_ppoll;
}

// How many times the scheduler has run the process's main thread (/proc/PID/schedstat).
long RunCount(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/schedstat");
    double onCpu = 0;
    double waiting = 0;
    long runs = -1;
    file >> onCpu >> waiting >> runs;
    return runs;
}

// Waits (at most two seconds) until the process has run since `runsBefore` and then slept in
// poll at two looks 1 ms apart: it woke for what was sent and waits again.
void WaitUntilHandled(pid_t pid, long runsBefore) {
    int seen = 0;
    for (int look = 0; look < 2000 && seen < 2; ++look) {
        seen = RunCount(pid) > runsBefore && WaitingInPoll(pid) ? seen + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

double EpochSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The system calls of bursts of motion: how many each motion cost (those entered from when it
// was sent until the next one was), and all of them by name.
struct Bursts {
    std::vector<double> eachMotion;
    std::map<std::string, long> byName;
    long total = 0;
    double cpuSeconds = 0; // of every thread, from the first motion sent to the end of the last
};

// One burst of pointer motion over a fresh start of the program under strace, added to `bursts`.
void MotionBurst(Server& server, const Options& options, Bursts& bursts) {
    char log[] = "/tmp/process_probe-strace-XXXXXX";
    const int descriptor = ::mkstemp(log);
    if (descriptor < 0)
        Fail("cannot make a file for strace's log");
    ::close(descriptor);
    Options traced = options;
    traced.command = {const_cast<char*>("strace"),
                      const_cast<char*>("-f"),
                      const_cast<char*>("-ttt"),
                      const_cast<char*>("-o"),
                      log,
                      const_cast<char*>("--")};
    traced.command.insert(traced.command.end(), options.command.begin(), options.command.end());

    pid_t tracer = 0;
    const Started started = StartAndWait(server, traced, tracer);
    // The pointer comes into the window first, and what that brings settles.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (std::system("xdotool mousemove 5 5") != 0)
        Fail("xdotool failed");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // Each motion to a new place inside the 800 x 600 picture, once the program waits again
    // after the last: every motion is a wake-up of its own, as at the pace of a hand.
    std::vector<double> sent;
    const double cpuBegin = ScheduledSeconds(started.owner);
    for (int index = 1; index <= options.events; ++index) {
        const std::string command = "xdotool mousemove --sync " +
                                    std::to_string(20 + index * 7 % 760) + " " +
                                    std::to_string(20 + index * 13 % 560);
        const long runs = RunCount(started.owner);
        sent.push_back(EpochSeconds());
        if (std::system(command.c_str()) != 0)
            Fail("xdotool failed");
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(options.intervalMs));
        WaitUntilHandled(started.owner, runs);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sent.push_back(EpochSeconds()); // the end of the last motion's time
    bursts.cpuSeconds += ScheduledSeconds(started.owner) - cpuBegin;

    // The program ends on SIGTERM as from a terminal; strace ends with it.
    ::kill(started.owner, SIGTERM);
    bool ended = false;
    for (int waited = 0; waited < 500 && !ended; ++waited) {
        ended = ::waitpid(tracer, nullptr, WNOHANG) == tracer;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended)
        Stop(tracer);
    const std::vector<Call> calls = CallsBetween(log, sent.front(), sent.back());
    ::unlink(log);
    std::vector<double> counts(sent.size() - 1, 0);
    for (const Call& call : calls) {
        const auto slot = std::upper_bound(sent.begin(), sent.end(), call.time) - sent.begin() - 1;
        if (slot >= 0 && slot < static_cast<long>(counts.size()))
            ++counts[static_cast<std::size_t>(slot)];
        ++bursts.byName[call.name];
        ++bursts.total;
    }
    bursts.eachMotion.insert(bursts.eachMotion.end(), counts.begin(), counts.end());
}

void PrintMotion(const std::string& prefix, const Bursts& bursts) {
    const double motions = static_cast<double>(std::max<std::size_t>(1, bursts.eachMotion.size()));
    Print((prefix + "motions").c_str(), static_cast<double>(bursts.eachMotion.size()));
    Print((prefix + "calls_per_motion_median").c_str(), Median(bursts.eachMotion));
    Print((prefix + "calls_per_motion_mean").c_str(), static_cast<double>(bursts.total) / motions);
    Print((prefix + "calls_per_motion_max").c_str(),
          *std::max_element(bursts.eachMotion.begin(), bursts.eachMotion.end()));
    Print((prefix + "cpu_us_per_motion").c_str(), 1e6 * bursts.cpuSeconds / motions);
    for (const auto& [name, count] : bursts.byName)
        Print((prefix + "per_motion." + name).c_str(), static_cast<double>(count) / motions);
}

int Motion(const Options& options) {
    Server server;
    const Options versus = VersusOptions(options);
    const bool interleaved = !options.versus.empty();
    Bursts ours;
    Bursts theirs;
    for (int run = 0; run < options.runs; ++run) {
        // In turn, the one that goes first alternating.
        if (interleaved && run % 2 == 1)
            MotionBurst(server, versus, theirs);
        MotionBurst(server, options, ours);
        if (interleaved && run % 2 == 0)
            MotionBurst(server, versus, theirs);
    }
    Print("bursts", options.runs);
    Print("motions_per_burst", options.events);
    PrintMotion("", ours);
    if (!interleaved)
        return 0;
    PrintMotion("versus_", theirs);
    Print("calls_ratio", Median(ours.eachMotion) / Median(theirs.eachMotion));
    Print("cpu_ratio", ours.cpuSeconds / std::max(1e-9, theirs.cpuSeconds) *
                           static_cast<double>(theirs.eachMotion.size()) /
                           static_cast<double>(std::max<std::size_t>(1, ours.eachMotion.size())));
    Print("mean_ratio", static_cast<double>(ours.total) /
                            static_cast<double>(std::max(1L, theirs.total)) *
                            static_cast<double>(theirs.eachMotion.size()) /
                            static_cast<double>(std::max<std::size_t>(1, ours.eachMotion.size())));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const Options options = Parse(argc, argv);
    if (options.mode == "startup")
        return Startup(options);
    if (options.mode == "idle")
        return Idle(options);
    if (options.mode == "motion")
        return Motion(options);
    Fail("unknown mode " + options.mode);
}
