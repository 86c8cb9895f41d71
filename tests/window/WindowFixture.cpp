/*
 * Runs the editor in a real X window for the window tests and drives and checks it from outside.
 * SetUp makes a fresh workspace, starts Xvfb on a free display, then launches a copy of the built
 * editor on that display, and TearDown stops the editors before the server. The tests send input
 * with xdotool at picture coordinates shifted by `offset`, the offset that centres the editor's
 * picture on the virtual screen. They then poll screenshots taken with ImageMagick's import until
 * the screen matches a picture that ExpectedEditor builds from the editor's own bitmaps.
 * `displayNumber`, `offset` and `workspace` are shared by every later call, so nothing here works
 * before SetUp.
 */
#include "WindowFixture.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace window_test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Every wait polls for its condition for up to this long: machines are shared and noisy.
constexpr auto patience = 20s;
// Pause between two tries of a wait, so a 20 s wait makes at most about 400 tries, fewer because
// each screenshot takes time too.
constexpr auto pollPause = 50ms;

// ":90" for display 90.
std::string displayName(int display) {
    std::string name = ":";
    name += std::to_string(display);
    return name;
}

// Parameterized names hold slashes, so "Screens/ToolsWindow" and "X/Screen800x600x16" become
// "Screens_ToolsWindow.X_Screen800x600x16", one file name in the current folder.
std::string currentTestFileName() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

// Signal 0 only probes for the process. EPERM means it exists under another user. Ids of 0 or less
// are refused because kill would then address process groups.
bool processAlive(pid_t id) {
    return id > 0 && (::kill(id, 0) == 0 || errno == EPERM);
}

std::filesystem::path lockFileOf(int display) {
    return "/tmp/.X" + std::to_string(display) + "-lock";
}

std::filesystem::path socketOf(int display) {
    return "/tmp/.X11-unix/X" + std::to_string(display);
}

} // namespace

// The X server's lock file holds its process id.
pid_t lockOwner(int display) {
    std::string text = readWholeFile(lockFileOf(display));
    // Text that stol cannot read as a number gives -1, which processAlive treats as no process.
    try {
        return static_cast<pid_t>(std::stol(text));
    } catch (const std::exception&) {
        return -1;
    }
}

bool displayInUse(int display) {
    std::error_code ignored;
    // A lock file whose owner is dead frees the display even if its socket is left. Without a lock
    // file, a leftover socket still counts as taken.
    if (std::filesystem::exists(lockFileOf(display), ignored)) {
        return processAlive(lockOwner(display));
    }
    return std::filesystem::exists(socketOf(display), ignored);
}

std::vector<std::string> editorCommand(const std::filesystem::path& copy) {
    const std::string launcher = EDITOR_LAUNCHER;
    // With no launcher the copy runs itself; otherwise the launcher gets the copy as its argument.
    if (launcher.empty()) {
        return {copy.string()};
    }
    return {launcher, copy.string()};
}

int startXServer(std::optional<ChildProcess>& server, int first,
                 const std::function<LaunchOptions(int display)>& launch,
                 const std::filesystem::path& log) {
    std::string lastLog;
    // Parallel test processes start their search at different displays. For pid 12345 and first
    // 90, start is 45, so :135 to :189 are tried, then :90 to :134.
    const int start = static_cast<int>(::getpid() % 100);
    for (int step = 0; step < 100; ++step) {
        const int display = first + (start + step) % 100;
        if (displayInUse(display)) {
            continue;
        }
        server.emplace(launch(display));
        LaunchOptions probe;
        probe.arguments = {"xdotool", "getmouselocation"};
        probe.environment = {{"DISPLAY", displayName(display)}};
        const auto deadline = Clock::now() + patience;
        // A server that exits, for example because another one took the display after
        // displayInUse, ends the wait early.
        while (server->running() && Clock::now() < deadline) {
            // Only the server that holds the lock is ours.
            if (lockOwner(display) == server->id() && runCommand(probe).status == 0) {
                return display;
            }
            std::this_thread::sleep_for(pollPause);
        }
        lastLog = readWholeFile(log);
        server->stop(5s);
        server.reset();
        // Only a log that says the display was taken is worth another display; any other start
        // failure stops the search.
        if (lastLog.find("Server is already active") == std::string::npos &&
            lastLog.find("already in use") == std::string::npos) {
            break; // not a display taken meanwhile: it will not start on the next one either
        }
    }
    ADD_FAILURE() << "could not start the X server on any display from :" << first
                  << " to :" << first + 99 << ": " << lastLog;
    // Callers must check for -1; startServer asserts on it.
    return -1;
}

void forgetWineRecoveryCopies() {
    const std::filesystem::path users{WINE_USERS_FOLDER};
    std::error_code error;
    // An empty path or a missing folder means there is nothing to remove. Every filesystem error
    // is ignored through `error`.
    if (users.empty() || !std::filesystem::is_directory(users, error))
        return;
    for (const auto& user : std::filesystem::directory_iterator(users, error))
        std::filesystem::remove_all(user.path() / "AppData" / "Local" / "pelkar-editor", error);
}

void removeServerFiles(int display) {
    std::error_code ignored;
    std::filesystem::remove(socketOf(display), ignored);
    std::filesystem::remove(lockFileOf(display), ignored);
}

namespace layout {

// Cell 0's top-left is (16, 11); each column adds 32 pixels and each row adds 23. Cell `columns +
// 1` starts at (48, 34).
Point cellOrigin(int cell) {
    return {(cell % columns) * 32 + 16, (cell / columns) * 23 + 11};
}

// 12 pixels into the 32 x 23 cell, away from the grid lines around it. Like every layout point,
// this is in picture coordinates, and click adds `offset`.
Point cellClickPoint(int cell) {
    return {12 + (cell % columns) * 32 + 16, 12 + (cell / columns) * 23 + 11};
}

Point paletteButton(int type) {
    // The same left edges that screen() uses to draw the five palette pictures. Index 0 is the
    // "cur" picture, and 1 to 4 are the tile types.
    constexpr int left[] = {3, 39, 74, 109, 144};
    return {50 + left[type] + 15, 360 + 2 + 11};
}

Point commandButton(Command command) {
    // Buttons stack 40 pixels apart from (528, 363). Index 2 gives (549, 458), a point inside its
    // picture.
    return {520 + 8 + 21, 355 + 8 + 40 * static_cast<int>(command) + 15};
}

Point nameField() {
    return {288 + 75, 515 + 6};
}

Point listEntry(int index) {
    return {292 + 60, 344 + 13 * index + 6};
}

} // namespace layout

ExpectedEditor::ExpectedEditor(const std::filesystem::path& assetsFolder) {
    for (const char* name :
         {"typ0", "typ1", "typ2", "typ3", "typ4", "cur", "author", "nw", "loa", "sav", "ext"}) {
        // screen() and paint() look pictures up with at(), so only these eleven names can be
        // drawn.
        pictures[name] = readBmp(assetsFolder / (std::string(name) + ".bmp"));
    }
}

void ExpectedEditor::paint(int cell, int type) {
    Point origin = layout::cellOrigin(cell);
    // Only types 0 to 4 have a "typN" picture, so any other type, or a cell outside `cells`,
    // throws std::out_of_range. Type 0 is how tests erase a cell.
    canvas.draw(pictures.at("typ" + std::to_string(type)), origin.x, origin.y);
    cells.at(static_cast<std::size_t>(cell)) = type;
}

void ExpectedEditor::clear() {
    blackenCanvas();
    cells.fill(0);
}

std::string ExpectedEditor::levelFile() const {
    std::string bytes;
    for (std::int32_t value : cells) {
        // Each cell becomes four bytes, least significant first, in cell order: type 3 gives 03 00
        // 00 00.
        auto bits = static_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes += static_cast<char>((bits >> shift) & 0xFF);
        }
    }
    return bytes;
}

RgbImage ExpectedEditor::screen() const {
    // Order matters: the grid goes over the painted tiles, then the panels are filled black over
    // both, as the editor draws them.
    RgbImage picture = canvas;
    // The grid overlay, 769 x 255 at (16, 11), drawn over the canvas on every frame.
    for (int y = 11; y < 11 + 255; ++y) {
        for (int x = 16; x < 16 + 769; ++x) {
            // With the grid starting at (16, 11), x = 48 and y = 34 are on lines, and so are the
            // right and bottom edges at x = 784 and y = 264.
            if ((x - 16) % 32 == 0 || (y - 11) % 23 == 0) {
                picture.set(x, y, layout::gridLine);
            }
        }
    }
    picture.draw(pictures.at("author"), 600, 380, black);
    // The palette and command panels lie over the canvas.
    picture.fill({50, 360, 177, 145}, black);
    const char* palette[] = {"cur", "typ1", "typ2", "typ3", "typ4"};
    const int paletteLeft[] = {3, 39, 74, 109, 144};
    for (int type = 0; type < 5; ++type) {
        picture.draw(pictures.at(palette[type]), 50 + paletteLeft[type], 360 + 2);
    }
    picture.fill({520, 355, 57, 169}, black);
    const char* commands[] = {"nw", "loa", "sav", "ext"};
    for (int index = 0; index < 4; ++index) {
        picture.draw(pictures.at(commands[index]), 520 + 8, 355 + 8 + 40 * index);
    }
    return picture;
}

std::string screenModeName(const testing::TestParamInfo<ScreenMode>& mode) {
    // ScreenMode{800, 600, 16} is named "Screen800x600x16".
    return "Screen" + std::to_string(mode.param.width) + "x" + std::to_string(mode.param.height) +
           "x" + std::to_string(mode.param.depth);
}

// googletest calls this to print a parameter in its messages, for example "1024x768x24".
void PrintTo(const ScreenMode& mode, std::ostream* stream) {
    *stream << mode.width << "x" << mode.height << "x" << mode.depth;
}

void EditorWindowTest::SetUp() {
    const ScreenMode& mode = GetParam();
    // Integer halves of the margins place the picture in the middle of the screen; every click and
    // comparison adds this offset.
    offset = {(mode.width - layout::pictureWidth) / 2, (mode.height - layout::pictureHeight) / 2};
    workspace.emplace();
    programFolder = workspace->path() / "program";
    workingFolder = workspace->path() / "elsewhere";
    std::filesystem::create_directories(programFolder);
    std::filesystem::create_directories(workingFolder);
    forgetWineRecoveryCopies();
    // Stops SetUp on a failed server start, so no editor is launched without a display.
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(startEditor());
}

void EditorWindowTest::TearDown() {
    if (HasFailure() && workspace) {
        std::cerr << "editor's standard error:\n"
                  << readWholeFile(workspace->path() / "editor.errors") << "\n";
    }
    // The editors are released before the server and the workspace they use.
    secondEditor.reset();
    editor.reset();
    if (server) {
        pid_t id = server->id();
        server->stop(5s);
        // A server that had to be killed leaves its lock and socket behind.
        if (lockOwner(displayNumber) == id) {
            removeServerFiles(displayNumber);
        }
        server.reset();
    }
    workspace.reset();
}

void EditorWindowTest::startEditorAgain() {
    // The new editor reuses the same folder, copy and "editor" log names as the first.
    editor.reset();
    startEditor();
}

void EditorWindowTest::killServer() {
    const pid_t id = server->id();
    server->kill();
    // A killed server cannot remove its own lock and socket.
    if (lockOwner(displayNumber) == id)
        removeServerFiles(displayNumber);
    server.reset();
}

void EditorWindowTest::startServerAgain() {
    // This may pick another display; editors launched afterwards take `displayNumber` from
    // editorLaunch.
    startServer();
}

void EditorWindowTest::startServer() {
    const ScreenMode& mode = GetParam();
    const std::string screen = std::to_string(mode.width) + "x" + std::to_string(mode.height) +
                               "x" + std::to_string(mode.depth);
    const std::filesystem::path log = workspace->path() / "server.log";
    displayNumber = startXServer(
        server, 90,
        [&](int display) {
            LaunchOptions options;
            // No reset when the last client leaves: the readiness probe is a client, and a
            // client that connects while the server resets after it is refused.
            options.arguments = {"Xvfb", displayName(display), "-screen",   "0",
                                 screen, "-noreset",           "-nolisten", "tcp"};
            options.errorFile = log;
            return options;
        },
        log);
    // This returns only from startServer; SetUp's ASSERT_NO_FATAL_FAILURE is what stops the test.
    ASSERT_GE(displayNumber, 0) << "is xvfb installed?";
}

LaunchOptions EditorWindowTest::editorLaunch(const std::filesystem::path& folder,
                                             const std::string& logName) {
    std::filesystem::path built{EDITOR_PATH};
    // Each editor runs from a copy in its own folder; permissions add owner read, write and
    // execute to it.
    std::filesystem::path copy = folder / built.filename();
    // Started again, the editor runs from the copy it ran from before.
    if (!std::filesystem::exists(copy))
        std::filesystem::copy_file(built, copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    LaunchOptions options;
    options.arguments = editorCommand(copy);
    options.environment = {{"DISPLAY", displayName(displayNumber)},
                           {"WAYLAND_DISPLAY", std::nullopt}};
    // A Linux editor is held to X11; the Windows one under Wine has only its own video driver.
    options.environment["SDL_VIDEODRIVER"] = std::string_view(EDITOR_LAUNCHER).empty()
                                                 ? std::optional<std::string>("x11")
                                                 : std::nullopt;
    // The recovery copies of this test's editors, never the user's.
    options.environment["XDG_STATE_HOME"] = stateFolder().string();
    // The working folder differs from the program folder, so paths the editor resolves against
    // either are told apart.
    options.workingFolder = workingFolder;
    options.outputFile = workspace->path() / (logName + ".output");
    options.errorFile = workspace->path() / (logName + ".errors");
    return options;
}

void EditorWindowTest::startEditor() {
    LaunchOptions options = editorLaunch(programFolder, "editor");
    // Lets a test class add arguments or write files, such as a level to open, before the start.
    prepareLaunch(options);
    editor.emplace(options);
    // The window is up once its first frame shows the grid's top-left corner.
    ASSERT_TRUE(waitForScreen([this](const RgbImage& shot) {
        // The first grid pixel, compared with sameOnScreen rather than exactly.
        Rgb corner = shot.at(offset.x + 16, offset.y + 11);
        if (sameOnScreen(corner, layout::gridLine)) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << "no grid on the screen yet";
    })) << "the editor's window never showed its first frame";
}

CommandResult EditorWindowTest::runOnDisplay(std::vector<std::string> arguments) {
    LaunchOptions options;
    options.arguments = std::move(arguments);
    options.environment = {{"DISPLAY", displayName(displayNumber)}};
    return runCommand(options);
}

void EditorWindowTest::xdotool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xdotool");
    CommandResult result = runOnDisplay(arguments);
    // A failed xdotool only records a failure; the test goes on, and its next wait reports what is
    // missing.
    EXPECT_EQ(result.status, 0) << "xdotool failed: " << result.errors;
}

void EditorWindowTest::click(Point at, int mouseButton) {
    xdotool({"mousemove", std::to_string(at.x + offset.x), std::to_string(at.y + offset.y), "click",
             std::to_string(mouseButton)});
}

void EditorWindowTest::doubleClick(Point at) {
    xdotool({"mousemove", std::to_string(at.x + offset.x), std::to_string(at.y + offset.y), "click",
             "--repeat", "2", "--delay", "60", "1"});
}

void EditorWindowTest::moveTo(Point at) {
    xdotool({"mousemove", std::to_string(at.x + offset.x), std::to_string(at.y + offset.y)});
}

void EditorWindowTest::startSecondEditor() {
    secondProgramFolder = workspace->path() / "second";
    std::filesystem::create_directories(secondProgramFolder);
    // No wait for its window here; callers wait with waitForPicture. It shares the first editor's
    // working and state folders.
    secondEditor.emplace(editorLaunch(secondProgramFolder, "second-editor"));
}

void EditorWindowTest::pressKeys(const std::string& keys) {
    xdotool({"key", keys});
}

void EditorWindowTest::typeText(const std::string& text) {
    xdotool({"type", text});
}

RgbImage EditorWindowTest::screenshot() {
    std::filesystem::path file = workspace->path() / "screenshot.ppm";
    // Each call overwrites the same file. 8 bits per channel whatever the screen depth.
    CommandResult result = runOnDisplay({"import", "-display", displayName(displayNumber),
                                         "-window", "root", "-depth", "8", "ppm:" + file.string()});
    if (result.status != 0) {
        throw std::runtime_error("import failed: " + result.errors);
    }
    return readPpm(file);
}

testing::AssertionResult EditorWindowTest::waitForScreen(
    const std::function<testing::AssertionResult(const RgbImage&)>& condition,
    RgbImage* lastScreenshot) {
    auto deadline = Clock::now() + patience;
    testing::AssertionResult outcome = testing::AssertionFailure() << "no screenshot taken";
    RgbImage shot;
    for (;;) {
        // An editor that has ended fails at once instead of waiting out the 20 s.
        if (editor && !editor->running()) {
            return testing::AssertionFailure()
                   << "the editor ended with status " << editor->waitForExit(0ms).value_or(-1);
        }
        try {
            shot = screenshot();
            outcome = condition(shot);
        } catch (const std::exception& error) {
            // A failed screenshot or condition counts as a miss and is tried again.
            outcome = testing::AssertionFailure() << error.what();
        }
        // The deadline is checked after a try, so even a late start takes one screenshot.
        if (outcome || Clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(pollPause);
    }
    if (lastScreenshot) {
        *lastScreenshot = shot;
    }
    if (outcome) {
        return outcome;
    }
    // On failure, the last screenshot is kept in the current folder under the test's name.
    std::filesystem::path kept = std::filesystem::current_path() / (currentTestFileName() + ".ppm");
    if (shot.width() > 0) {
        writePpm(kept, shot);
    }
    return testing::AssertionFailure()
           << outcome.message() << " (still so after " << patience.count()
           << " s; last screenshot: " << kept.string() << ")";
}

testing::AssertionResult EditorWindowTest::waitForPicture(const RgbImage& picture,
                                                          const std::vector<Rectangle>& leftOut) {
    const ScreenMode& mode = GetParam();
    // The whole screen is expected: the picture at `offset`, and what the new image holds
    // elsewhere.
    RgbImage expected(mode.width, mode.height);
    expected.draw(picture, offset.x, offset.y);
    std::vector<Rectangle> leftOutOnScreen;
    // Areas the caller leaves out are given in picture coordinates and moved onto the screen like
    // the picture.
    for (const Rectangle& area : leftOut) {
        leftOutOnScreen.push_back(onScreen(area));
    }
    return waitForScreen(
        [&](const RgbImage& shot) { return showsPicture(shot, expected, leftOutOnScreen); });
}

Rectangle EditorWindowTest::onScreen(Rectangle area) const {
    // Only the position moves; the size stays.
    return {area.x + offset.x, area.y + offset.y, area.width, area.height};
}

} // namespace window_test
