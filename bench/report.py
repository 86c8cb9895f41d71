#!/usr/bin/env python3
"""Writes docs/performance.md from the raw results of one run of bench/run, and prints its table.

Every figure in the report comes from the results folder of that run; so do the date, the
commit, the machine and its load. Nothing in the report is typed by hand: change this file (or a
benchmark), then run `make bench`.

    bench/report.py RESULTS_FOLDER OUTPUT.md

Adding a figure:
- a benchmark or probe run by bench/run leaves its output in the results folder: a Google
  Benchmark JSON file (--benchmark_out=...), or key=value lines;
- one Row(...) in SECTIONS below turns a value from it into a line of the table: the figure's
  name, the value (gbench(...), keyvalue(...), ratio(...) or any function of the results), its
  unit, and optionally a goal (at_most(...)) that gets a met / missed verdict and a value for
  the comparison column (Tiled);
- or, without touching this file, the step writes RESULTS/<name>.rows.json:
      {"section": "Start-up", "rows": [{"figure": "...", "value": 12.3, "unit": "ms",
        "digits": 1, "goal": {"at_most": 100}, "compare": 377.0}], "method": "..."}
  and its rows are added to that section (a new section when no section has that title), as
  bench/tools_bench does.
"""

import glob
import json
import math
import os
import sys

# --- reading the results ---------------------------------------------------------------------

SCALE_TO_MICROSECONDS = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}


class Results:
    """The files of one run, read when first asked for."""

    def __init__(self, folder):
        self.folder = folder
        self._benchmarks = {}
        self._keyvalues = {}

    def path(self, name):
        return os.path.join(self.folder, name)

    def benchmarks(self, name):
        """Aggregates of a Google Benchmark JSON file: {run name: {stat: {field: value}}} and
        its context."""
        if name not in self._benchmarks:
            runs, context = {}, {}
            if os.path.exists(self.path(name)):
                with open(self.path(name)) as f:
                    data = json.load(f)
                context = data.get("context", {})
                for entry in data.get("benchmarks", []):
                    if entry.get("run_type") != "aggregate" or entry.get("error_occurred"):
                        continue
                    run = entry["run_name"]
                    for suffix in ("/real_time", "/manual_time", "/iterations"):
                        run = run.split(suffix)[0]
                    scale = SCALE_TO_MICROSECONDS[entry.get("time_unit", "ns")]
                    fields = {k: v for k, v in entry.items() if isinstance(v, (int, float))}
                    fields["real_time"] = entry["real_time"] * scale
                    fields["cpu_time"] = entry["cpu_time"] * scale
                    fields["repetitions"] = entry.get("repetitions")
                    runs.setdefault(run, {})[entry["aggregate_name"]] = fields
            self._benchmarks[name] = (runs, context)
        return self._benchmarks[name]

    def context(self, name, key, default=None):
        return self.benchmarks(name)[1].get(key, default)

    def keyvalues(self, name):
        """key=value lines: numbers where they parse, text otherwise."""
        if name not in self._keyvalues:
            values = {}
            if os.path.exists(self.path(name)):
                with open(self.path(name)) as f:
                    for line in f:
                        if "=" not in line:
                            continue
                        key, value = line.rstrip("\n").split("=", 1)
                        try:
                            values[key] = float(value)
                        except ValueError:
                            values[key] = value
            self._keyvalues[name] = values
        return self._keyvalues[name]


def gbench(file, run, stat="median", field="real_time", scale=1.0):
    """A Google Benchmark aggregate: times in microseconds (times `scale`), counters as they
    are."""
    def get(r):
        value = r.benchmarks(file)[0].get(run, {}).get(stat, {}).get(field)
        return None if value is None else value * (scale if field.endswith("_time") else 1.0)
    return get


def keyvalue(file, key, scale=1.0):
    def get(r):
        value = r.keyvalues(file).get(key)
        return value * scale if isinstance(value, float) else None
    return get


def ratio(numerator, denominator):
    def get(r):
        a, b = numerator(r), denominator(r)
        return a / b if a is not None and b else None
    return get


def run_info(key, default=None):
    return lambda r: r.keyvalues("run.txt").get(key, default)


# --- the table -------------------------------------------------------------------------------


class Goal:
    """At most a value (a number, or a function of the results)."""

    def __init__(self, limit, text=None):
        self.limit = limit
        self.text = text

    def value(self, results):
        return self.limit(results) if callable(self.limit) else self.limit


def at_most(limit, text=None):
    return Goal(limit, text)


class Row:
    def __init__(self, figure, value, unit, digits=1, goal=None, compare=None):
        self.figure = figure
        self.value = value
        self.unit = unit
        self.digits = digits
        self.goal = goal
        self.compare = compare


class Section:
    # compare_title heads the comparison column when it holds something other than Tiled.
    def __init__(self, title, rows, method="", compare_title=None):
        self.title = title
        self.rows = rows
        self.method = method
        self.compare_title = compare_title


def one_refresh_ms(r):
    return 1000.0 / float(r.context("latency.json", "refresh_rate_hz", 60))


def undo_refresh_ms(r):
    return float(r.context("undo.json", "frame_interval_us", 16666)) / 1000.0


def undo_bytes(getter):
    """A count of bytes in MB."""
    def get(r):
        value = getter(r)
        return None if value is None else value / 1024 / 1024
    return get


def undo_context(key, scale=1.0):
    def get(r):
        value = r.context("undo.json", key)
        return None if value is None else float(value) * scale
    return get


def changed_area(r):
    return r.context("frame-x11.json", "changed_area", "?").replace("x", " × ")


def click_check(r):
    drew = r.keyvalues("idle-editor.txt").get("click_check")
    if drew is None:
        return "not checked in this run."
    return "in this run it did." if drew else "in this run it **did not**."


def upstream(version):
    """2:21.1.7-3+deb12u13 -> 21.1.7"""
    version = str(version)
    version = version.split(":", 1)[-1]
    return version.rsplit("-", 1)[0].split("+")[0]


def figure_text(text, results):
    return text(results) if callable(text) else text


TO_MB = 1 / 1024
MS = 1e-3

SECTIONS = [
    Section("The whole program", [
        Row(lambda r: f"Idle CPU, {r.keyvalues('run.txt').get('idle_seconds', 0):.0f} s untouched "
            "(utime + stime)", keyvalue("idle-editor.txt", "cpu_percent"), "%", 3,
            at_most(0.2), keyvalue("idle-tiled.txt", "cpu_percent")),
        Row("  same, from the scheduler's nanosecond clock",
            keyvalue("idle-editor.txt", "scheduled_percent"), "%", 3,
            compare=keyvalue("idle-tiled.txt", "scheduled_percent")),
        Row("  the X server's CPU over that window",
            keyvalue("idle-editor.txt", "also_scheduled_percent"), "%", 3,
            compare=keyvalue("idle-tiled.txt", "also_scheduled_percent")),
        Row("Peak resident memory (VmHWM)", keyvalue("idle-editor.txt", "vm_hwm_kb", TO_MB), "MB",
            1, at_most(20), keyvalue("idle-tiled.txt", "vm_hwm_kb", TO_MB)),
    ], method=lambda r: """
`bench/process_probe idle` starts the program with fork and exec. For the editor it waits until
the first frame is on screen (the pixel at (16, 11), the top-left grid line, turns grey, read back
with XGetImage); for Tiled until its top-level window is mapped and 2 s more, so that its start-up
painting is not counted. It then reads utime + stime of the whole process from `/proc/PID/stat`
at the start and end of the idle window (clock-tick resolution), the same window from the
scheduler's nanosecond counters (`/proc/PID/task/*/schedstat`), and the X server's scheduler
time over it, since every present also costs the server a copy. Peak memory is VmHWM from
`/proc/PID/status` at the end of the window. Both programs are measured at the same time, each
on its own Xvfb. After the window, a click on palette button 1 and one on cell 0 must change the
cell's pixel, to show that the editor was still the active program and still drawing: """
           + click_check(r)),

    Section("Start-up", [
        Row(lambda r: f"Start to window mapped (median of {r.keyvalues('startup-editor.txt').get('runs', 0):.0f})",
            keyvalue("startup-editor.txt", "mapped_median_ms"), "ms", 1,
            compare=keyvalue("startup-tiled.txt", "mapped_median_ms")),
        Row("  slowest start", keyvalue("startup-editor.txt", "mapped_max_ms"), "ms", 1,
            compare=keyvalue("startup-tiled.txt", "mapped_max_ms")),
        Row(lambda r: f"Start to first frame shown (median of {r.keyvalues('startup-editor.txt').get('runs', 0):.0f})",
            keyvalue("startup-editor.txt", "frame_median_ms"), "ms", 1, at_most(100)),
        Row("  slowest start", keyvalue("startup-editor.txt", "frame_max_ms"), "ms", 1),
        Row("Step: the application object (SDL video, SDL_ttf)",
            keyvalue("startup-steps.txt", "sdl_and_fonts_ms"), "ms", 1),
        Row("Step: the main window (pictures, cursor, icon, controls)",
            keyvalue("startup-steps.txt", "main_window_ms"), "ms", 1),
        Row("Step: activation and show (the window up)",
            keyvalue("startup-steps.txt", "display_open_ms"), "ms", 1),
        Row("Step: the first idle pass", keyvalue("startup-steps.txt", "first_frame_ms"), "ms", 1),
        Row("Step: leaving full screen at quit",
            keyvalue("startup-steps.txt", "leave_full_screen_ms"), "ms", 1),
    ], method="""
`bench/process_probe startup`: one untimed warm-up start, then the timed starts. The clock starts
just before fork; the X server reports the mapping through MapNotify on the root window, taken
only for a window whose `_NET_WM_PID` is the child's; the first frame is the moment the pixel at
(16, 11) of that window turns grey, polled with one-pixel XGetImage calls. The steps
(`bench/startup_steps`) time the program's own start-up calls one by one, each start in a fresh
child process, medians over as many starts; they are a separate series of starts, so their sum
need not match the probe's figures."""),

    Section("Close to the floor", [
        Row(lambda r: f"Start to first frame, editor (median of {r.keyvalues('startup-floor.txt').get('runs', 0):.0f}, in turn with the floor)",
            keyvalue("startup-floor.txt", "frame_median_ms"), "ms", 1),
        Row("Start to first frame, floor program",
            keyvalue("startup-floor.txt", "versus_frame_median_ms"), "ms", 1),
        Row("  editor / floor", keyvalue("startup-floor.txt", "frame_ratio"), "×", 3,
            at_most(1.1)),
        Row("Peak resident memory 0.3 s after the first frame, editor (median)",
            keyvalue("startup-floor.txt", "vm_hwm_median_kb", TO_MB), "MB", 2),
        Row("Peak resident memory 0.3 s after the first frame, floor (median)",
            keyvalue("startup-floor.txt", "versus_vm_hwm_median_kb", TO_MB), "MB", 2),
        Row("  editor / floor", keyvalue("startup-floor.txt", "vm_hwm_ratio"), "×", 3,
            at_most(1.1)),
        Row(lambda r: "System calls per mouse motion, editor (median over "
            f"{r.keyvalues('motion-floor.txt').get('motions', 0):.0f} motions, in bursts in turn "
            "with the floor)", keyvalue("motion-floor.txt", "calls_per_motion_median"), "", 1),
        Row("System calls per mouse motion, floor program (median)",
            keyvalue("motion-floor.txt", "versus_calls_per_motion_median"), "", 1),
        Row("  editor / floor", keyvalue("motion-floor.txt", "calls_ratio"), "×", 3),
        Row("CPU per mouse motion, editor (all threads, over the bursts)",
            keyvalue("motion-floor.txt", "cpu_us_per_motion"), "µs", 1),
        Row("CPU per mouse motion, floor program",
            keyvalue("motion-floor.txt", "versus_cpu_us_per_motion"), "µs", 1),
        Row("  editor / floor", keyvalue("motion-floor.txt", "cpu_ratio"), "×", 3,
            at_most(1.0)),
        Row("  mean over all motions, editor",
            keyvalue("motion-floor.txt", "calls_per_motion_mean"), "", 2),
        Row("  mean over all motions, floor",
            keyvalue("motion-floor.txt", "versus_calls_per_motion_mean"), "", 2),
        Row("Start to first frame beside 100,000 .pkr files (median)",
            keyvalue("startup-folder.txt", "frame_median_ms"), "ms", 1),
        Row("Start to first frame in an empty folder (median, in turn)",
            keyvalue("startup-folder.txt", "versus_frame_median_ms"), "ms", 1),
        Row("  100,000 files / empty folder", keyvalue("startup-folder.txt", "frame_ratio"), "×",
            3, at_most(1.05)),
        Row("Load click to list drawn, 100,000 files (median)",
            gbench("folder.json", "LoadClickToListDrawn/100000", scale=MS), "ms", 1,
            at_most(100)),
        Row("  of it, CPU time in the editor's process",
            gbench("folder.json", "LoadClickToListDrawn/100000", field="cpu_time", scale=MS),
            "ms", 1),
        Row("Load click to list drawn, empty folder (median)",
            gbench("folder.json", "LoadClickToListDrawn/0", scale=MS), "ms", 2),
        Row("Memory with the panel open, growth per name (100,000 names): heap in use",
            gbench("folder.json", "LoadClickToListDrawn/100000", field="heap_bytes_per_name"),
            "bytes", 1, at_most(64)),
        Row("  resident size, first open (a process of its own)",
            keyvalue("folder-memory.txt", "rss_first_open_bytes_per_name"), "bytes", 1,
            at_most(64)),
        Row(lambda r: "  resident size, the largest over "
            f"{r.keyvalues('folder-memory.txt').get('opens', 0):.0f} opens",
            keyvalue("folder-memory.txt", "rss_most_bytes_per_name"), "bytes", 1, at_most(64)),
    ], method="""
The floor (`bench/floor`) is the smallest SDL2 program with the same kind of first frame: SDL
video, SDL_ttf with the editor's built-in font opened, a borderless window covering the desktop,
framebuffer acceleration off, one 800 × 600 RGB565 surface blitted, then an idle SDL_WaitEvent
loop. `process_probe startup --versus` starts the editor and the floor in turn (which goes first
alternates), after one warm-up start of each, and reads each one's VmHWM 0.3 s after its first
frame. For the system calls per mouse motion, `process_probe motion` starts each program
under `strace -f`, and after its first frame has xdotool move the pointer 100 times over the
window, each motion to a new place and the next one only once the program has run and sleeps
in its event wait again (seen in `/proc/PID/schedstat`, `stat` and `syscall`), so that every
motion wakes it on its own; a motion's calls are those of every thread entered from when it was
sent until the next one was (0.3 s after the last). The CPU per motion is the scheduler time of
all the program's threads (`/proc/PID/task/*/schedstat`) from the first motion to 0.3 s after the
last, over the number of motions; both programs run under strace then, whose stops count in
both. The mean also counts what other events the
X server sent now and then during the bursts. The folder figures start two copies of the editor in turn, one beside
100,000 empty `level-NNNNNN.pkr` files and one alone. `bench/folder_bench` runs the editor in its own process
with that many files in its folder: a click on Load, then the idle pass that presents the panel
and its list; the panel is closed between iterations (not timed). The growth per name is, over
the number of names: the heap in use (glibc's `mallinfo2`, arena and separately mapped blocks)
with the panel first shown less before it, in that process; and VmRSS with the panel shown less
before the first open, in a process of its own (`folder_bench --memory`), since memory a process
once touched stays resident: at the first open, and the largest over repeated opens, each
closed again before the next."""),

    Section("Frames on the X display (16-bit)", [
        Row("memcpy of the 960,000-byte frame", gbench("frame-x11.json", "Memcpy960000"), "µs", 1),
        Row("Whole-screen frame: overlay, credits, compose what changed, present of 800 × 600",
            gbench("frame-x11.json", "WholeScreenFrame"), "µs", 1),
        Row("  whole-screen frame / memcpy of the frame",
            ratio(gbench("frame-x11.json", "WholeScreenFrame"),
                  gbench("frame-x11.json", "Memcpy960000")), "×", 2),
        Row("  of the frame, CPU time in the editor's process",
            gbench("frame-x11.json", "WholeScreenFrame", field="cpu_time"), "µs", 1),
        Row("Frame after New: canvas drawn black, overlay drawn whole, compose, present",
            gbench("frame-x11.json", "FrameAfterNew"), "µs", 1),
        Row("  frame after New / memcpy of the frame",
            ratio(gbench("frame-x11.json", "FrameAfterNew"),
                  gbench("frame-x11.json", "Memcpy960000")), "×", 2),
        Row("The framebuffer alone: present of 800 × 600, nothing composed",
            gbench("frame-x11.json", "PresentAlone"), "µs", 1),
        Row("The framebuffer alone: memcpy of a picture into it, then that present",
            gbench("frame-x11.json", "CopyAndPresent"), "µs", 1),
        Row("  memcpy and present / memcpy of the frame",
            ratio(gbench("frame-x11.json", "CopyAndPresent"),
                  gbench("frame-x11.json", "Memcpy960000")), "×", 2),
        Row(lambda r: f"memcpy of the changed rectangle ({changed_area(r)} pixels, row by row)",
            gbench("frame-x11.json", "ChangedAreaCopy"), "µs", 3),
        Row("Dirty-rectangle frame: a tile, overlay, compose, present of the changed rectangle",
            gbench("frame-x11.json", "ChangedFrame"), "µs", 1),
        Row("  dirty-rectangle frame / memcpy of the rectangle",
            ratio(gbench("frame-x11.json", "ChangedFrame"),
                  gbench("frame-x11.json", "ChangedAreaCopy")), "×", 1),
        Row("  of the frame, CPU time in the editor's process",
            gbench("frame-x11.json", "ChangedFrame", field="cpu_time"), "µs", 1),
        Row("Overlay alone (`cells` and \"Author\" onto the canvas)",
            gbench("frame-x11.json", "Overlay"), "µs", 1),
        Row("Composition alone, whole screen into memory",
            gbench("frame-x11.json", "Compose"), "µs", 1),
        Row("RedrawAllCells, 264 tiles", gbench("frame-x11.json", "RedrawAllCells"), "µs", 1),
        Row("A click on the grid handled, no frame", gbench("frame-x11.json", "ClickOnGrid"),
            "µs", 3),
    ], method=lambda r: f"""
`bench/frame_bench` (Google Benchmark, wall-clock time, medians of
{r.keyvalues('run.txt').get('frame_repetitions', 0):.0f} repetitions) runs the whole editor in
its own process, started as the program starts it, on the Xvfb display; its framebuffer here:
{r.context('frame-x11.json', 'framebuffer', 'not measured')}. The editor composes straight into
SDL's window framebuffer where it is 16-bit RGB565 and shows the changed areas through
`SDL_UpdateWindowSurfaceRects`, which returns once the server has copied them. The whole-screen
frame hands the editor the event of its window being uncovered (as when it becomes the active
program again) and runs the frame callback (`MainWindow::drawFrame`): the overlay, the composition
of what changed (nothing: the framebuffer kept its pixels) and the present of all 800 × 600
pixels. The frame after New draws the whole canvas
black first, so that all of it is composed again. The framebuffer alone presents through the
editor's display with nothing composed, or after a memcpy of a 960,000-byte picture into the
framebuffer: the least any frame that writes every pixel costs here. The dirty-rectangle frame paints one tile (cell 100, types 1 and
2 in turn) and runs the same callback, which then composes and presents only the changed
rectangle, {changed_area(r)} pixels as the application reports it. Each frame is divided by a
copy of what it shows, measured in the same process: a memcpy of 960,000 bytes between two warm
buffers, and the rectangle's rows copied between two 800 × 600 16-bit frames. These figures have
no goal: what a user sees of them is in the click-to-visible and idle figures."""),

    Section("Frames on SDL's dummy driver (32-bit, converted)", [
        Row("memcpy of the 960,000-byte frame", gbench("frame-dummy.json", "Memcpy960000"), "µs",
            1),
        Row("Whole-screen frame", gbench("frame-dummy.json", "WholeScreenFrame"), "µs", 1),
        Row("  whole-screen frame / memcpy of the frame",
            ratio(gbench("frame-dummy.json", "WholeScreenFrame"),
                  gbench("frame-dummy.json", "Memcpy960000")), "×", 2),
        Row("Dirty-rectangle frame", gbench("frame-dummy.json", "ChangedFrame"), "µs", 1),
        Row("  dirty-rectangle frame / memcpy of the rectangle",
            ratio(gbench("frame-dummy.json", "ChangedFrame"),
                  gbench("frame-dummy.json", "ChangedAreaCopy")), "×", 1),
    ], method=lambda r: f"""
The same program on SDL's dummy driver, whose framebuffer is not the picture's format
({r.context('frame-dummy.json', 'framebuffer', 'not measured')}): every frame that composes
also converts what it composed; the whole-screen frame composes nothing and shows what the
framebuffer holds. No server to wait for; no goal of its own."""),

    Section("Click to visible", [
        Row("After idle (median)", gbench("latency.json", "ClickToVisible/AfterIdle", scale=MS), "ms", 2),
        Row("After idle (slowest)", gbench("latency.json", "ClickToVisible/AfterIdle", "max", scale=MS),
            "ms", 2),
        Row("Right after a present (median)",
            gbench("latency.json", "ClickToVisible/RightAfterPresent", scale=MS), "ms", 2,
            at_most(one_refresh_ms)),
        Row("Right after a present (slowest)",
            gbench("latency.json", "ClickToVisible/RightAfterPresent", "max", scale=MS), "ms", 2,
            at_most(one_refresh_ms)),
        Row("  the click came this long after the frame before was on screen (median)",
            gbench("latency.json", "ClickToVisible/RightAfterPresent", field="since_present_us"),
            "µs", 1),
    ], method=lambda r: f"""
`bench/latency_bench`: the editor runs its real loop (`Application::run`, with its pacing) on a
thread of its own on the Xvfb display, whose refresh SDL reports as
{r.context('latency.json', 'refresh_rate_hz', '?')} Hz. The benchmark thread posts an SDL mouse
press and release on a grid cell into SDL's event queue and waits until the display server has
copied the first frame presented after the canvas handled the press (SDL's update of
the window's framebuffer returns once the server has copied it); the time from posting to that moment is one
sample. *After idle*: the click comes 100 ms after the last present, while the loop sleeps in
its event wait. *Right after a present*: the click comes at once after the present of an earlier
click ended, so pacing must hold the frame back; the goal is one refresh interval."""),

    Section("Undo", [
        Row("Undo of a New (264 tiles), key to visible",
            gbench("undo.json", "UndoOfNew/KeyToVisible", scale=MS), "ms", 2,
            at_most(undo_refresh_ms)),
        Row("Undo of a press (one cell), key to visible",
            gbench("undo.json", "UndoOfPress/KeyToVisible", scale=MS), "ms", 2,
            at_most(undo_refresh_ms)),
        Row("One whole-screen refresh, beside them",
            gbench("undo.json", "Refresh/WholeScreen", scale=MS), "ms", 2),
        Row("History after 100,000 presses",
            undo_bytes(gbench("undo.json", "HistoryMemory", field="presses_bytes")), "MB", 2,
            at_most(4)),
        Row("History after 100,000 presses and 1,000 New or Load",
            undo_bytes(gbench("undo.json", "HistoryMemory", field="presses_and_grids_bytes")),
            "MB", 2, at_most(4)),
        Row("Heap growth of a whole editor over 100,000 presses",
            undo_context("editor_heap_growth_bytes", 1 / 1024 / 1024), "MB", 2, at_most(4)),
        Row("  this process's peak resident size before those presses",
            undo_context("peak_rss_before_presses_kib", TO_MB), "MB", 1),
        Row("  and after them", undo_context("peak_rss_after_presses_kib", TO_MB), "MB", 1,
            at_most(20)),
    ], method=lambda r: f"""
`bench/undo_bench` runs the whole editor in its own process on the Xvfb display and hands it
events as the message loop does. A sample of *key to visible* starts when Ctrl+Z is handed to
the application object and ends when the idle pass that follows has composed and presented the
frame and the display server has copied it: for a New, after all 264 cells were painted by presses and New was shown, untimed; for a
press, after one cell was painted and shown. The goal is to be shown within the next frame,
{undo_refresh_ms(r):.1f} ms at the display's rate. The history's memory is the heap in use
(glibc's `mallinfo2`) before and after filling a history as the editor fills it; the whole
editor's figures come from 100,000 presses through it ({undo_context('editor_undo_steps')(r) or 0:,.0f}
steps kept), and the resident sizes from `getrusage` of the benchmark's process, which holds
the editor and the benchmark library."""),

    Section("Name field at 4,096 bytes", [
        Row("A click in the text, with the paint that shows it",
            gbench("field.json", "Click", scale=MS), "ms", 2, at_most(one_refresh_ms)),
        Row("A caret move (Left or Right), with the paint",
            gbench("field.json", "CaretMove", scale=MS), "ms", 2, at_most(one_refresh_ms)),
        Row("A typed letter, with the paint", gbench("field.json", "Typing", scale=MS), "ms", 2,
            at_most(one_refresh_ms)),
        Row("A Backspace, with the paint", gbench("field.json", "Backspace", scale=MS), "ms", 2,
            at_most(one_refresh_ms)),
        Row("  one paint of the field alone", gbench("field.json", "Paint", scale=MS), "ms", 2),
    ], method=lambda r: f"""
`bench/field_bench` (wall-clock time, SDL's dummy driver) holds the file panel's name field,
150 × 13 pixels, focused, with 4,096 bytes of text, the most it holds, and the caret at the end,
as after a long paste. Each sample is the event as the field gets it and one paint of the field
into memory. A typed letter fills the field from 4,095 bytes; a Backspace empties one byte of
the full field; the step that puts the text back is not timed. The goal is one refresh interval,
{one_refresh_ms(r):.1f} ms."""),

    Section("Level files", [
        Row("LoadLevel", gbench("level.json", "BM_LoadLevel"), "µs", 1),
        Row("SaveLevel (with its fsync calls)", gbench("level.json", "BM_SaveLevel"), "µs", 1),
        Row("ListLevelFiles, 10 levels and 10 other files",
            gbench("level.json", "BM_ListLevelFiles/10"), "µs", 1),
        Row("ListLevelFiles, 200 levels and 200 other files",
            gbench("level.json", "BM_ListLevelFiles/200"), "µs", 1),
    ], method="""
`bench/level_bench` (wall-clock time) works on real files in a temporary folder; a save includes
its fsync calls, so it measures the disk as much as the code."""),

    Section("The editor in a window", [
        Row("Start to first frame with --window (median)",
            keyvalue("startup-window.txt", "frame_median_ms"), "ms", 1,
            compare=keyvalue("startup-window.txt", "versus_frame_median_ms")),
        Row("  --window / full screen", keyvalue("startup-window.txt", "frame_ratio"), "×", 2,
            at_most(1.05)),
        Row("Resizing: sizes asked for, one a refresh", keyvalue("resize-window.txt", "sizes_asked"),
            "", 0),
        Row("  sizes the window was composed at", keyvalue("resize-window.txt", "sizes_composed"),
            "", 0),
        Row("  most compositions for one size",
            keyvalue("resize-window.txt", "most_compositions_for_one_size"), "", 0, at_most(1)),
        Row("  the editor's CPU while resizing", keyvalue("resize-window.txt", "cpu_percent"), "%",
            1),
    ], method="""
`bench/process_probe startup --versus` starts the editor with `--window` and full screen in turn
on the same 800x600 Xvfb (no window manager: the window opens at 800x600 at (0, 0)) and times each
start to its first frame (the pixel at (16, 11) turns grey); the comparison column is full screen.
`bench/resize_bench` runs the editor in its own process in a window and resizes the window from a
second X connection, as a window manager does, one size a refresh from 800x600 to 1600x1200 and
back, with the editor's loop steps in between; a one-pixel control at the picture's corner counts
the compositions of the whole screen for each size the window had, and the process's CPU time
over the drag is given in percent of one core.""", compare_title="full screen"),

    Section("Command-line tool", [
        Row("check, 10,000 level files", gbench("tool.json", "BM_CheckTenThousandLevels", scale=MS),
            "ms", 1),
        Row("  per file", gbench("tool.json", "BM_CheckTenThousandLevels", scale=1e-4), "µs", 1),
        Row("render of one level to PNG", gbench("tool.json", "BM_RenderOneLevel", scale=MS), "ms",
            1),
        Row("show of one level (what git's textconv runs per file)",
            gbench("tool.json", "BM_ShowOneLevel", scale=MS), "ms", 1),
    ], method="""
`bench/tool_bench` (wall-clock time) runs `pelkar-level` as scripts do, one whole process per
sample from start to exit, with no display: `check` of 10,000 level files of a temporary folder
named on one command line, `render` of one level to a PNG file, `show` of one level."""),
]



# --- pelkar-level: maps beside text (export and import beside show and from-text) ------------
SECTIONS.append(Section("Command-line tool: levels as maps", [
    Row("show, per level of 10,000", gbench("tool.json", "BM_ShowLevels", scale=MS), "ms", 1),
    Row("export to TMX (with its tileset picture), per level",
        gbench("tool.json", "BM_ExportLevels", scale=MS), "ms", 1),
    Row("  export ÷ show", ratio(gbench("tool.json", "BM_ExportLevels"),
                                 gbench("tool.json", "BM_ShowLevels")), "×", 2,
        goal=at_most(2.0, "≤ 2×")),
    Row("from-text, per level of 10,000", gbench("tool.json", "BM_FromTextLevels", scale=MS),
        "ms", 1),
    Row("import of TMX, per level", gbench("tool.json", "BM_ImportLevels", scale=MS), "ms", 1),
    Row("  import ÷ from-text", ratio(gbench("tool.json", "BM_ImportLevels"),
                                      gbench("tool.json", "BM_FromTextLevels")), "×", 2,
        goal=at_most(2.0, "≤ 2×")),
], method="""
`bench/tool_bench` (wall-clock time) runs `pelkar-level` once per level, as a conversion script
does, on the next of 10,000 level files each sample: `show` of the level and `export` of it to a
TMX map (which also writes the tileset picture beside the map), `from-text` of its text and
`import` of its TMX map (both saving the level with the editor's save, fsync included)."""))

# --- pelkar-level: show of one level beside cat of the same file -------------------------------
SECTIONS.append(Section("Command-line tool beside cat", [
    Row("show of one level", gbench("show.json", "BM_ShowOneLevel", scale=MS), "ms", 2),
    Row("cat of the same file", gbench("show.json", "BM_CatOneLevel", scale=MS), "ms", 2),
    Row("  show ÷ cat", ratio(gbench("show.json", "BM_ShowOneLevel"),
                              gbench("show.json", "BM_CatOneLevel")), "×", 2,
        goal=at_most(2.0, "≤ 2×")),
], method="""
`bench/tool_bench` (wall-clock time, medians of 15 repetitions in random order) starts
`pelkar-level show` of one level file, and `/bin/cat` of the same file, as whole processes with
their output thrown away and no display, one process per sample from start to exit: what git pays
per level and revision with the textconv set-up, beside the least a program that reads the file
and writes it out pays."""))

# --- pelkar-level: the commands that know the game -------------------------------------------
SECTIONS.append(Section("Command-line tool: the game's rules and sheets", [
    Row("check, 10,000 levels", gbench("game.json", "BM_CheckLevels", scale=MS), "ms", 1),
    Row("check --rules, the same 10,000 levels (3 rules)",
        gbench("game.json", "BM_CheckRulesLevels", scale=MS), "ms", 1),
    Row("  check --rules ÷ check", ratio(gbench("game.json", "BM_CheckRulesLevels"),
                                         gbench("game.json", "BM_CheckLevels")), "×", 2,
        goal=at_most(2.0, "≤ 2×")),
    Row("sheet of 1,000 levels at scale 1/4 (thumbnails)",
        gbench("game.json", "BM_SheetThousandLevels/4", scale=1e-6), "s", 2,
        goal=at_most(2.0, "≤ 2 s")),
    Row("sheet of 1,000 levels at scale 1 (full size)",
        gbench("game.json", "BM_SheetThousandLevels/1", scale=1e-6), "s", 2,
        goal=at_most(2.0, "≤ 2 s")),
], method="""
`bench/game_bench` (wall-clock time, the process pinned to one core with `taskset`) runs
`pelkar-level` as CI does, one whole process per sample, on a temporary folder of playable levels
(walls, gems, one start, one exit) with a project file of two count rules and a reach rule:
`check` and `check --rules` of 10,000 levels named on one command line, and `sheet` of a folder of
1,000 levels to a PNG file, as thumbnails (`--scale 1/4`, 7,300 × 2,800 pixels) and at full size
(24,000 × 9,000 pixels: 640 MB of pixels to compress)."""))

# --- pelkar-level: levels in git (the merge driver) -------------------------------------------
SECTIONS.append(Section("Command-line tool: levels in git", [
    Row("show of one level", gbench("merge.json", "BM_ShowOneLevel", scale=MS), "ms", 2),
    Row("merge of one level, as git's driver runs it",
        gbench("merge.json", "BM_MergeOneLevel", scale=MS), "ms", 2),
    Row("  merge ÷ show", ratio(gbench("merge.json", "BM_MergeOneLevel"),
                                gbench("merge.json", "BM_ShowOneLevel")), "×", 2,
        goal=at_most(2.0, "≤ 2×")),
    Row("merge of one level with -o (saved and synced)",
        gbench("merge.json", "BM_MergeOneLevelToFile", scale=MS), "ms", 2),
    Row("git merge of a branch that changed 1,000 levels (both sides)",
        gbench("merge-git.json", "BM_GitMergeThousandChangedLevels/0", scale=1e-6), "s", 2),
    Row("  per level", gbench("merge-git.json", "BM_GitMergeThousandChangedLevels/0",
                              scale=1e-3 / 1000), "ms", 2),
    Row("  the same merge with the driver `true` (git and its shell alone)",
        gbench("merge-git.json", "BM_GitMergeThousandChangedLevels/1", scale=1e-6), "s", 2),
], method="""
`bench/merge_bench` (wall-clock time, no display) starts `pelkar-level show` of one level and
`pelkar-level merge` of three levels whose sides changed a cell each, in random order, medians of
15 repetitions, one whole process per sample: the merge as git's driver line runs it (the result
into OURS, git's temporary file, with `--path`), and with `-o` to a level file (saved with fsync as
every output of the tool). Then `git merge` in a repository set up with `git-setup`, of a branch
that changed all of 1,000 levels that the other branch changed too (other cells), so that git runs
the driver through its shell once per level; beside it the same merge with the driver `true`,
what git, its checkout and its shell cost without the tool. Medians of 3."""))

def wine_section(results):
    """The Windows build under Wine beside the Linux build, or one row saying why not."""
    absent = results.keyvalues("wine.txt").get("absent")
    if not os.path.exists(results.path("wine.txt")):
        absent = "not run"
    if absent is not None:
        return Section("Windows build under Wine", [
            Row(f"not measured: {absent}", lambda r: None, "")])
    starts = lambda r: r.keyvalues("startup-wine.txt").get("runs", 0)
    return Section("Windows build under Wine", [
        Row("pelkar-editor.exe, as built", keyvalue("wine.txt", "exe_bytes"), "bytes", 0),
        Row("  stripped of its symbols", keyvalue("wine.txt", "editor_stripped_bytes"), "bytes", 0),
        Row("pelkar-level.exe, as built", keyvalue("wine.txt", "level_bytes"), "bytes", 0),
        Row("  stripped of its symbols", keyvalue("wine.txt", "level_stripped_bytes"), "bytes", 0),
        Row(lambda r: f"Start to first frame under Wine (median of {starts(r):.0f})",
            keyvalue("startup-wine.txt", "frame_median_ms"), "ms", 1),
        Row("  slowest start", keyvalue("startup-wine.txt", "frame_max_ms"), "ms", 1),
        Row("  the Linux build, same run (Start-up above)",
            keyvalue("startup-editor.txt", "frame_median_ms"), "ms", 1),
        Row("  Wine / Linux", ratio(keyvalue("startup-wine.txt", "frame_median_ms"),
                                    keyvalue("startup-editor.txt", "frame_median_ms")), "×", 1),
        Row(lambda r: f"Idle CPU under Wine, {r.keyvalues('idle-wine.txt').get('window_s', 0):.0f} s "
            "untouched: the program with wineserver and Wine's other processes",
            keyvalue("idle-wine.txt", "with_wine_scheduled_percent"), "%", 3),
        Row("  the program's process alone",
            keyvalue("idle-wine.txt", "scheduled_percent"), "%", 3),
        Row(lambda r: f"  Wine's {r.keyvalues('idle-wine.txt').get('wine_processes', 0):.0f} "
            "other processes (wineserver, explorer, services...)",
            keyvalue("idle-wine.txt", "wine_scheduled_percent"), "%", 3),
        Row("  the X server's CPU over that window",
            keyvalue("idle-wine.txt", "also_scheduled_percent"), "%", 3),
        Row("  the Linux build's process, same run (The whole program above)",
            keyvalue("idle-editor.txt", "scheduled_percent"), "%", 3),
        Row("Peak resident memory of the program's process (VmHWM)",
            keyvalue("idle-wine.txt", "vm_hwm_kb", TO_MB), "MB", 1),
    ], method=lambda r: f"""
`bench/wine` runs build-windows/pelkar-editor.exe with {r.keyvalues('wine.txt').get(
'wine_version', 'Wine')} in a prefix of its own (build/bench-wine-prefix, made before anything is
timed), on an Xvfb of its own with the same 800x600x16 screen, after the Linux figures of the
same run; the measures are those of the Linux build (`process_probe startup` and `idle`). Wine's
window is its own process's, so the probe finds it by `_NET_WM_PID` as on Linux; Wine keeps
wineserver and its helper processes running between the starts, so the starts after the warm-up
find Wine already up, as a user's second start would. Idle CPU is scheduler time over the window:
the program's process, and every other process whose environment names the prefix. After the
window the click check of the Linux build is made again: {wine_click_check(r)}""")


def wine_click_check(r):
    drew = r.keyvalues("idle-wine.txt").get("click_check")
    if drew is None:
        return "not checked in this run."
    return "in this run it drew." if drew else "in this run it **did not** draw."


def extra_sections(results):
    """Rows that a step wrote itself as RESULTS/<name>.rows.json."""
    added = []
    for path in sorted(glob.glob(os.path.join(results.folder, "*.rows.json"))):
        with open(path) as f:
            data = json.load(f)
        rows = []
        for row in data.get("rows", []):
            goal = row.get("goal") or {}
            rows.append(Row(row["figure"], (lambda v: lambda r: v)(row.get("value")),
                            row.get("unit", ""), row.get("digits", 1),
                            at_most(goal["at_most"]) if "at_most" in goal else None,
                            (lambda v: lambda r: v)(row.get("compare"))))
        title = data.get("section", os.path.basename(path)[: -len(".rows.json")])
        for section in SECTIONS:
            if section.title == title:
                section.rows.extend(rows)
                break
        else:
            added.append(Section(title, rows, data.get("method", ""), data.get("compare_title")))
    return added


def number(value, digits, unit):
    if value is None or (isinstance(value, float) and math.isnan(value)):
        return "—"
    text = f"{value:,.{digits}f}"
    return text + ("×" if unit == "×" else f" {unit}" if unit else "")


def table(results, sections, with_compare):
    """The rows as (section title, [cells]) with cells figure, value, goal, compare, verdict."""
    out = []
    for section in sections:
        lines = []
        for row in section.rows:
            value = row.value(results)
            goal, verdict = "", ""
            if row.goal is not None:
                limit = row.goal.value(results)
                # As many decimals as the limit has, up to two, so that 1.05 is not shown as 1.1.
                decimals = len(f"{limit:.2f}".rstrip("0").partition(".")[2])
                goal = row.goal.text or "≤ " + number(limit, decimals, row.unit)
                if value is None:
                    verdict = "not measured"
                else:
                    verdict = "met" if value <= limit else "**missed**"
            compare = number(row.compare(results), row.digits, row.unit) if row.compare else ""
            cells = [figure_text(row.figure, results), number(value, row.digits, row.unit), goal]
            if with_compare:
                cells.append("" if compare == "—" else compare)
            cells.append(verdict)
            lines.append(cells)
        out.append((section, lines))
    return out


# --- the machine and the run -----------------------------------------------------------------


def read(path, default=""):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return default


def machine(info):
    cpuinfo = read("/proc/cpuinfo")
    models = [line.split(":", 1)[1].strip() for line in cpuinfo.splitlines()
              if line.startswith("model name")]
    virtual = " hypervisor" in cpuinfo or "\thypervisor" in cpuinfo or " hypervisor " in cpuinfo
    memory_kb = next((int(line.split()[1]) for line in read("/proc/meminfo").splitlines()
                      if line.startswith("MemTotal:")), 0)
    os_name = next((line.split("=", 1)[1].strip('"') for line in
                    read("/etc/os-release").splitlines() if line.startswith("PRETTY_NAME=")), "?")
    debian = read("/etc/debian_version").strip()
    rows = [
        ("processors", f"{int(info.get('cores', 0))} ({models[0] if models else 'model unknown'})"
         + (", virtual machine" if virtual else "")),
        ("memory", f"{memory_kb / 1024 / 1024:.1f} GiB"),
        ("system", f"{os_name}{', ' + debian if debian else ''}, Linux {os.uname().release}"),
        ("X server", f"Xvfb {upstream(info.get('xvfb_version', '?'))}, "
         "`-screen 0 800x600x16`, no window manager"),
        ("libraries", f"SDL {upstream(info.get('sdl_version', '?'))}, "
         f"SDL_ttf {upstream(info.get('ttf_version', '?'))}, "
         f"Google Benchmark {upstream(info.get('benchmark_version', '?'))} (Debian's packages)"),
        ("compiler", f"{info.get('compiler', '?')}, {info.get('build_type', '?')} build"),
    ]
    return rows


def load_text(info, cores):
    start, end = info.get("load_start", "?"), info.get("load_end", "?")
    busy = info.get("busy_percent")
    text = (f"load average (1, 5, 15 min) {start} when the measurements started and {end} when "
            f"they ended, on {cores} cores")
    if isinstance(busy, float):
        text += (f"; all processors were busy {busy:.0f} % of the time over the run (this run's "
                 "own work included)")
    try:
        loaded = float(str(start).split()[0]) > cores / 2 or float(str(end).split()[0]) > cores / 2
    except ValueError:
        loaded = False
    if loaded:
        text += (". Other work was running on the machine: times that wait on the X server or on "
                 "a timed wake-up (frames, start-up, latency) come out higher and more spread out "
                 "than on a quiet machine")
    return text


def step_loads(info):
    return [(key[len("load_before."):], value) for key, value in info.items()
            if key.startswith("load_before.")]


# --- output ----------------------------------------------------------------------------------


def markdown(results, sections, info):
    with_compare = any(row.compare and row.compare(results) is not None
                       for section in sections for row in section.rows)
    compare_title = f"Tiled {info.get('tiled_version')}" if info.get("tiled_version") else "Tiled"
    headers = ["figure", "editor", "goal"] + ([compare_title] if with_compare else []) + [""]
    cores = int(info.get("cores", 0) or 0)
    commit = info.get("commit", "unknown")
    if info.get("commit_dirty"):
        commit += " with uncommitted changes to tracked files"

    out = ["# Performance", ""]
    out.append("Written by `make bench` (`bench/run`, then `bench/report.py`): every figure below, "
               "the date, the commit and the machine come from one run. Do not edit this file; "
               "run `make bench` again.")
    out.append("")
    out.append(f"- run: {info.get('started_utc', '?')} to {info.get('finished_utc', '?')} "
               f"(measurements from {info.get('measure_start_utc', '?')})")
    out.append(f"- commit: {commit}")
    out.append(f"- load: {load_text(info, cores)}")
    if info.get("tiled_version"):
        out.append(f"- Tiled {info['tiled_version']} (Debian's general tile map editor) was "
                   "measured in the same run and the same way wherever a figure applies to it")
    elif info.get("tiled") == "absent":
        out.append("- Tiled was not installed, so its column is left out")
    verdicts = [(section.title + ": " + figure_text(row.figure, results).strip(), cells[-1])
                for section, lines in table(results, sections, False)
                for row, cells in zip(section.rows, lines) if row.goal is not None]
    met = [figure for figure, verdict in verdicts if verdict == "met"]
    missed = [figure for figure, verdict in verdicts if verdict != "met"]
    out.append(f"- goals: {len(met)} of {len(verdicts)} met"
               + (("; missed or not measured: " + "; ".join(missed)) if missed else ""))
    out.append("")
    out.append("## Machine")
    out.append("")
    out.append("| | |")
    out.append("|---|---|")
    for key, value in machine(info):
        out.append(f"| {key} | {value} |")
    loads = step_loads(info)
    if loads:
        out.append("| load average (1 min) as each step began | "
                   + ", ".join(f"{name} {value}" for name, value in loads) + " |")
    out.append("")
    out.append("## Results")
    out.append("")
    out.append("Medians of repeated runs unless a row says otherwise; a ratio divides two medians "
               "from the same process and run.")
    for section, lines in table(results, sections, with_compare):
        out.append("")
        out.append(f"### {section.title}")
        out.append("")
        section_headers = headers
        if with_compare and section.compare_title:
            section_headers = headers[:3] + [section.compare_title] + headers[4:]
        out.append("| " + " | ".join(section_headers) + " |")
        out.append("|" + "---|" * len(headers))
        for cells in lines:
            out.append("| " + " | ".join([cells[0].strip()] + cells[1:]) + " |")
        method = figure_text(section.method, results).strip()
        if method:
            out.append("")
            out.append(" ".join(method.split()))
    out.append("")
    out.append(f"The raw output of every step stays in `{info.get('results_folder', 'build/bench-results')}`.")
    out.append("")
    return "\n".join(out)


def console(results, sections, info):
    with_compare = any(row.compare and row.compare(results) is not None
                       for section in sections for row in section.rows)
    headers = ["figure", "editor", "goal"] + (["Tiled"] if with_compare else []) + [""]
    rows = []
    for section, lines in table(results, sections, with_compare):
        title = section.title.upper()
        if with_compare and section.compare_title:
            title += f" (compared: {section.compare_title})"
        rows.append([title] + [""] * (len(headers) - 1))
        rows.extend([[cell.replace("**", "") for cell in cells] for cells in lines])
    widths = [max(len(r[i]) for r in rows + [headers]) for i in range(len(headers))]
    line = lambda r: "  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip()
    print(line(headers))
    print(line(["-" * w for w in widths]))
    for r in rows:
        print(line(r))
    print()
    print(f"load: {load_text(info, int(info.get('cores', 0) or 0))}")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: bench/report.py RESULTS_FOLDER OUTPUT.md")
    results = Results(sys.argv[1])
    info = results.keyvalues("run.txt")
    sections = SECTIONS + [wine_section(results)] + extra_sections(results)
    text = markdown(results, sections, info)
    with open(sys.argv[2] + ".new", "w") as f:
        f.write(text)
    os.replace(sys.argv[2] + ".new", sys.argv[2])
    console(results, sections, info)
    print(f"wrote {sys.argv[2]}")


if __name__ == "__main__":
    main()
