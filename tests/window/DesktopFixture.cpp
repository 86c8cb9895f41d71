/*
 * Gives the desktop tests a real X server: Xvfb, or Xorg with the dummy driver. It can add openbox
 * and then start the editor on that server, driving and watching everything through X command-line
 * tools run on that display. startDesktop must come before startEditor and before any query, and
 * TearDown undoes them in reverse order. The queries parse the text output of xdotool, xwininfo,
 * xrandr, xprop and wmctrl, and screenshot grabs the root window with import. The waitFor methods
 * poll a condition for up to 20 s and stop at once if the editor has ended; on failure they keep
 * the last screenshot in the current folder. pictureIn maps the editor's picture coordinates to
 * screen coordinates.
 */
#include "DesktopFixture.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <thread>

namespace window_test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Each waitFor call tries for at most patience, with pollPause between tries.
constexpr auto patience = 20s;
constexpr auto pollPause = 100ms;
// xdotool's --name takes a regular expression; the anchors make it match only a title that is
// exactly Pelkar_Editor.
constexpr const char* editorTitle = "^Pelkar_Editor$";

std::string displayName(int display) {
    std::string name = ":"; // appended, not added: GCC 12 warns about ":" + a string
    name += std::to_string(display);
    return name;
}

// The number after `label` in `text`, such as "Width:" in xwininfo's output.
std::optional<int> numberAfter(const std::string& text, const std::string& label) {
    // Only the first place the label occurs is used, and >> skips the spaces after it. With the
    // label "Width:", the text "Width: 640" gives 640; a label followed by no number gives
    // nullopt.
    const std::size_t at = text.find(label);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream rest(text.substr(at + label.size()));
    int value = 0;
    if (!(rest >> value)) {
        return std::nullopt;
    }
    return value;
}

// Nearest-neighbour enlargement: each source pixel becomes a scale-by-scale block. With scale 2,
// result pixel (5,3) takes source pixel (2,1).
RgbImage scaled(const RgbImage& picture, int scale) {
    RgbImage result(picture.width() * scale, picture.height() * scale);
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            result.set(x, y, picture.at(x / scale, y / scale));
        }
    }
    return result;
}

// The part of `image` at (x, y) of the given size; what lies off the image is left black.
RgbImage cropped(const RgbImage& image, int x, int y, int width, int height) {
    // Each pixel is checked on its own, so a negative or overhanging origin still works.
    RgbImage result(width, height);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            if (x + column >= 0 && x + column < image.width() && y + row >= 0 &&
                y + row < image.height()) {
                result.set(column, row, image.at(x + column, y + row));
            }
        }
    }
    return result;
}

// Names of parameterized tests contain '/'. The name is used as a file name in the current folder,
// so the slashes are replaced with '_'.
std::string currentTestFileName() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

} // namespace

// gtest uses this to print a Desktop test parameter; only its name is printed.
void PrintTo(const Desktop& desktop, std::ostream* stream) {
    *stream << desktop.name;
}

PictureOnScreen pictureIn(const WindowPlace& window) {
    // Uses the largest whole scale that fits both dimensions, at least 1, and centres the picture.
    // Example: if the picture were 320x200, a 1000x700 window would give min(3,3) = 3, and an
    // origin 20 and 50 pixels in from the window's corner. A window smaller than the picture still
    // gets scale 1, with a negative offset.
    const int scale = std::max(
        1, std::min(window.width / layout::pictureWidth, window.height / layout::pictureHeight));
    return {{window.x + (window.width - layout::pictureWidth * scale) / 2,
             window.y + (window.height - layout::pictureHeight * scale) / 2},
            scale};
}

// The logs are printed before workspace is reset, because they live in it. The editor and openbox
// are killed first. The server gets SIGTERM and 10 s so that it can remove its own lock files. Its
// files are removed here only if the lock still names this server's id, so another server's files
// are left alone.
void DesktopTest::TearDown() {
    if (HasFailure() && workspace) {
        std::cerr << "editor's standard error:\n"
                  << readWholeFile(workspace->path() / "editor.errors") << "\n"
                  << "window manager's output (openbox's messages go to standard output):\n"
                  << readWholeFile(workspace->path() / "manager.output")
                  << readWholeFile(workspace->path() / "manager.errors") << "\n";
    }
    editor.reset();
    manager.reset();
    if (server) {
        const pid_t id = server->id();
        server->stop(10s);
        if (lockOwner(displayNumber) == id) {
            removeServerFiles(displayNumber);
        }
        server.reset();
    }
    workspace.reset();
}

void DesktopTest::startDesktop(const Desktop& desktop) {
    if (desktop.server == ServerKind::XorgDummy && ::geteuid() != 0) {
        GTEST_SKIP() << "Xorg with the dummy video driver runs only as root here; this test of "
                        "a real display-mode switch did not run";
    }
    // Each test gets a fresh temporary folder for the program copy, an empty home, the logs and
    // the screenshots.
    workspace.emplace();
    programFolder = workspace->path() / "program";
    std::filesystem::create_directories(programFolder);
    std::filesystem::create_directories(workspace->path() / "home");
    ASSERT_NO_FATAL_FAILURE(startServer(desktop));
    if (desktop.manager == Manager::Openbox) {
        ASSERT_NO_FATAL_FAILURE(startManager());
    }
}

void DesktopTest::startServer(const Desktop& desktop) {
    const std::filesystem::path log = workspace->path() / "server.log";
    // Above the displays of the full-screen tests, so that the two kinds rarely meet.
    displayNumber = startXServer(
        server, 190,
        [&](int display) {
            // Builds the server's command for the display number it is given. Xvfb gets a 24-bit
            // screen of the desktop's size, such as 800x600x24, and its standard error becomes the
            // log. Xorg writes the log itself through -logfile and takes its configuration from
            // the test folder.
            LaunchOptions options;
            if (desktop.server == ServerKind::Xvfb) {
                options.arguments = {"Xvfb",
                                     displayName(display),
                                     "-screen",
                                     "0",
                                     std::to_string(desktop.width) + "x" +
                                         std::to_string(desktop.height) + "x24",
                                     "-noreset", // as in WindowFixture.cpp's startServer
                                     "-nolisten",
                                     "tcp"};
                options.errorFile = log;
            } else {
                const std::filesystem::path config =
                    std::filesystem::path(WINDOW_TEST_FOLDER) / desktop.xorgConfig;
                options.arguments = {"Xorg",          displayName(display), "-config",
                                     config.string(), "-noreset",           "-nolisten",
                                     "tcp",           "-logfile",           log.string()};
                options.errorFile = workspace->path() / "server.errors";
            }
            return options;
        },
        log);
    // A negative number means no server could be started.
    ASSERT_GE(displayNumber, 0);
}

void DesktopTest::startManager() {
    LaunchOptions options;
    // HOME and XDG_CONFIG_HOME point at the workspace's empty home, so openbox reads no
    // configuration of the user running the tests.
    options.arguments = {"openbox", "--sm-disable"};
    options.environment = {{"DISPLAY", displayName(displayNumber)},
                           {"HOME", (workspace->path() / "home").string()},
                           {"XDG_CONFIG_HOME", (workspace->path() / "home").string()}};
    options.outputFile = workspace->path() / "manager.output";
    options.errorFile = workspace->path() / "manager.errors";
    manager.emplace(options);
    // wmctrl -m succeeds only once a window manager has taken the screen.
    ASSERT_TRUE(waitFor([this] {
        if (runOnDisplay({"wmctrl", "-m"}).status == 0) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << "openbox is not managing the screen";
    }));
}

void DesktopTest::startEditor(std::vector<std::string> arguments) {
    forgetWineRecoveryCopies();
    const std::filesystem::path built{EDITOR_PATH};
    // copy_file fails when the copy already exists, so startEditor can run only once per
    // workspace. The copy is made executable for its owner and started from programFolder as its
    // working folder.
    const std::filesystem::path copy = programFolder / built.filename();
    std::filesystem::copy_file(built, copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    LaunchOptions options;
    options.arguments = editorCommand(copy);
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    // WAYLAND_DISPLAY is removed, and SDL_VIDEODRIVER is set to x11 only when no launcher is
    // configured; with a launcher the variable is removed instead.
    options.environment = {{"DISPLAY", displayName(displayNumber)},
                           {"WAYLAND_DISPLAY", std::nullopt}};
    options.environment["SDL_VIDEODRIVER"] = std::string_view(EDITOR_LAUNCHER).empty()
                                                 ? std::optional<std::string>("x11")
                                                 : std::nullopt;
    // Whatever the editor keeps in its state folder stays inside this test's workspace.
    options.environment["XDG_STATE_HOME"] = (workspace->path() / "state").string();
    options.workingFolder = programFolder;
    options.outputFile = workspace->path() / "editor.output";
    options.errorFile = workspace->path() / "editor.errors";
    editor.emplace(options);
    // Up once the first frame shows the grid's top-left corner where the window puts it.
    ASSERT_TRUE(waitFor([this]() -> testing::AssertionResult {
        const std::optional<WindowPlace> window = editorWindow();
        if (!window) {
            return testing::AssertionFailure() << "no window of the editor yet";
        }
        const PictureOnScreen picture = pictureIn(*window);
        lastShot = screenshot();
        // The corner is checked at picture point (16,11), scaled to the window. The bounds check
        // covers a window that reaches past the screen.
        const Point corner{picture.origin.x + 16 * picture.scale,
                           picture.origin.y + 11 * picture.scale};
        if (corner.x < lastShot.width() && corner.y < lastShot.height() &&
            sameOnScreen(lastShot.at(corner.x, corner.y), layout::gridLine)) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << "no grid in the window yet";
    })) << "the editor never showed its first frame";
}

std::optional<int> DesktopTest::waitForEditorExit(std::chrono::seconds timeout) {
    return editor->waitForExit(timeout);
}

// Only DISPLAY is changed; runCommand's 30 s default timeout applies to every tool.
CommandResult DesktopTest::runOnDisplay(std::vector<std::string> arguments) {
    LaunchOptions options;
    options.arguments = std::move(arguments);
    options.environment = {{"DISPLAY", displayName(displayNumber)}};
    return runCommand(options);
}

std::optional<WindowPlace> DesktopTest::screenMode() {
    // Parses a line such as "Screen 0: minimum 8 x 8, current 1024 x 768, maximum ...". The width
    // comes after "current ", and " x " is searched from there, so the earlier "8 x 8" is skipped;
    // this gives 1024 x 768.
    const CommandResult result = runOnDisplay({"xrandr", "--current"});
    const std::optional<int> width = numberAfter(result.output, "current ");
    const std::size_t times = result.output.find(" x ", result.output.find("current "));
    if (result.status != 0 || !width || times == std::string::npos) {
        return std::nullopt;
    }
    const std::optional<int> height = numberAfter(result.output.substr(times), " x ");
    if (!height) {
        return std::nullopt;
    }
    return WindowPlace{0, 0, *width, *height};
}

std::optional<WindowPlace> DesktopTest::editorWindow() {
    // When several windows match, only the first id is used.
    const CommandResult found =
        runOnDisplay({"xdotool", "search", "--onlyvisible", "--name", editorTitle});
    std::istringstream ids(found.output);
    std::string id;
    if (found.status != 0 || !(ids >> id)) {
        return std::nullopt;
    }
    const CommandResult info = runOnDisplay({"xwininfo", "-id", id});
    const auto x = numberAfter(info.output, "Absolute upper-left X:");
    const auto y = numberAfter(info.output, "Absolute upper-left Y:");
    const auto width = numberAfter(info.output, "Width:");
    const auto height = numberAfter(info.output, "Height:");
    if (info.status != 0 || !x || !y || !width || !height) {
        return std::nullopt;
    }
    return WindowPlace{*x, *y, *width, *height};
}

bool DesktopTest::managed() {
    const CommandResult list = runOnDisplay({"wmctrl", "-l"});
    // The editor counts as managed when its title appears anywhere in the manager's client list.
    return list.status == 0 && list.output.find("Pelkar_Editor") != std::string::npos;
}

std::vector<int> DesktopTest::frameExtents() {
    const CommandResult found =
        runOnDisplay({"xdotool", "search", "--onlyvisible", "--name", editorTitle});
    std::istringstream ids(found.output);
    std::string id;
    if (found.status != 0 || !(ids >> id)) {
        return {};
    }
    // "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 22, 4"
    const CommandResult property = runOnDisplay({"xprop", "-id", id, "_NET_FRAME_EXTENTS"});
    std::vector<int> extents;
    const std::size_t equals = property.output.find('=');
    if (property.status != 0 || equals == std::string::npos) {
        return {};
    }
    std::string values = property.output.substr(equals + 1);
    std::replace(values.begin(), values.end(), ',', ' ');
    std::istringstream numbers(values);
    int value = 0;
    while (numbers >> value) {
        extents.push_back(value);
    }
    return extents;
}

RgbImage DesktopTest::screenshot() {
    const std::filesystem::path file = workspace->path() / "screenshot.ppm";
    // import writes an 8-bit PPM into the workspace, which is read back. A failure throws, and
    // inside waitFor that counts as one failed try carrying import's errors.
    const CommandResult result =
        runOnDisplay({"import", "-display", displayName(displayNumber), "-window", "root", "-depth",
                      "8", "ppm:" + file.string()});
    if (result.status != 0) {
        throw std::runtime_error("import failed: " + result.errors);
    }
    return readPpm(file);
}

testing::AssertionResult
DesktopTest::waitFor(const std::function<testing::AssertionResult()>& condition) {
    // The condition runs at least once, even if the deadline has passed. An editor that has ended
    // fails at once instead of after the full wait. An exception from the condition counts as a
    // failed try and keeps its message.
    const auto deadline = Clock::now() + patience;
    testing::AssertionResult outcome = testing::AssertionFailure();
    for (;;) {
        if (editor && !editor->running()) {
            return testing::AssertionFailure()
                   << "the editor ended with status " << editor->waitForExit(0ms).value_or(-1);
        }
        try {
            outcome = condition();
        } catch (const std::exception& error) {
            outcome = testing::AssertionFailure() << error.what();
        }
        if (outcome || Clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(pollPause);
    }
    if (outcome) {
        return outcome;
    }
    // The failure message names this file even when no screenshot was taken and nothing was
    // written.
    const std::filesystem::path kept =
        std::filesystem::current_path() / (currentTestFileName() + ".ppm");
    if (lastShot.width() > 0) {
        writePpm(kept, lastShot);
    }
    return testing::AssertionFailure()
           << outcome.message() << " (still so after " << patience.count()
           << " s; last screenshot: " << kept.string() << ")";
}

testing::AssertionResult DesktopTest::waitForPicture(const RgbImage& picture) {
    // The window's place and scale are read again on each try, so the check follows a resize or
    // move between tries.
    return waitFor([&]() -> testing::AssertionResult {
        const std::optional<WindowPlace> window = editorWindow();
        if (!window) {
            return testing::AssertionFailure() << "the editor's window is not shown";
        }
        const PictureOnScreen place = pictureIn(*window);
        lastShot = screenshot();
        const RgbImage expected = scaled(picture, place.scale);
        testing::AssertionResult shows = showsPicture(
            cropped(lastShot, place.origin.x, place.origin.y, expected.width(), expected.height()),
            expected);
        if (!shows) {
            shows << " (picture at " << place.origin.x << "," << place.origin.y << " scaled by "
                  << place.scale << ")";
        }
        return shows;
    });
}

testing::AssertionResult DesktopTest::waitForScreenAndWindow(int screenWidth, int screenHeight,
                                                             const WindowPlace& wanted) {
    // Both the screen mode and the window's position and size must match exactly; the screen is
    // checked first.
    return waitFor([&]() -> testing::AssertionResult {
        const std::optional<WindowPlace> mode = screenMode();
        const std::optional<WindowPlace> window = editorWindow();
        if (!mode || mode->width != screenWidth || mode->height != screenHeight) {
            return testing::AssertionFailure()
                   << "the screen is " << (mode ? mode->width : 0) << "x"
                   << (mode ? mode->height : 0) << ", not " << screenWidth << "x" << screenHeight;
        }
        if (!window || window->x != wanted.x || window->y != wanted.y ||
            window->width != wanted.width || window->height != wanted.height) {
            return testing::AssertionFailure()
                   << "the window is " << (window ? window->width : 0) << "x"
                   << (window ? window->height : 0) << "+" << (window ? window->x : 0) << "+"
                   << (window ? window->y : 0) << ", not " << wanted.width << "x" << wanted.height
                   << "+" << wanted.x << "+" << wanted.y;
        }
        return testing::AssertionSuccess();
    });
}

testing::AssertionResult DesktopTest::waitForWindowSize(int width, int height) {
    return waitFor([&]() -> testing::AssertionResult {
        const std::optional<WindowPlace> window = editorWindow();
        if (window && window->width == width && window->height == height) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure()
               << "the window is " << (window ? window->width : 0) << "x"
               << (window ? window->height : 0) << ", not " << width << "x" << height;
    });
}

testing::AssertionResult DesktopTest::waitForBlackMargin() {
    // Every on-screen pixel of the window outside the scaled picture must be exactly black. The
    // count and the first wrong pixel go into the failure message.
    return waitFor([&]() -> testing::AssertionResult {
        const std::optional<WindowPlace> window = editorWindow();
        if (!window) {
            return testing::AssertionFailure() << "the editor's window is not shown";
        }
        const PictureOnScreen place = pictureIn(*window);
        const int pictureRight = place.origin.x + layout::pictureWidth * place.scale;
        const int pictureBottom = place.origin.y + layout::pictureHeight * place.scale;
        lastShot = screenshot();
        int wrong = 0;
        std::optional<Point> first;
        for (int y = std::max(0, window->y);
             y < std::min(lastShot.height(), window->y + window->height); ++y) {
            for (int x = std::max(0, window->x);
                 x < std::min(lastShot.width(), window->x + window->width); ++x) {
                const bool inPicture = x >= place.origin.x && x < pictureRight &&
                                       y >= place.origin.y && y < pictureBottom;
                if (inPicture || lastShot.at(x, y) == black) {
                    continue;
                }
                ++wrong;
                if (!first) {
                    first = Point{x, y};
                }
            }
        }
        if (wrong == 0) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure()
               << wrong << " pixels outside the picture are not black, the first at " << first->x
               << "," << first->y << " (window " << window->width << "x" << window->height << "+"
               << window->x << "+" << window->y << ")";
    });
}

// Returns the matched state names, separated by spaces, in the order of the list below. An empty
// string means none are set, and "no window" means the editor's window was not found.
std::string DesktopTest::windowState() {
    const CommandResult found =
        runOnDisplay({"xdotool", "search", "--onlyvisible", "--name", editorTitle});
    std::istringstream ids(found.output);
    std::string id;
    if (found.status != 0 || !(ids >> id)) {
        return "no window";
    }
    const CommandResult property = runOnDisplay({"xprop", "-id", id, "_NET_WM_STATE"});
    std::string state;
    for (const char* name : {"MAXIMIZED_VERT", "MAXIMIZED_HORZ", "FULLSCREEN", "HIDDEN"}) {
        if (property.output.find(std::string("_NET_WM_STATE_") + name) != std::string::npos) {
            state += state.empty() ? "" : " ";
            state += name;
        }
    }
    return state;
}

void DesktopTest::click(Point picture, int mouseButton) {
    const std::optional<WindowPlace> window = editorWindow();
    ASSERT_TRUE(window) << "no window to click in";
    // The picture point becomes a screen point for the window's current place and scale. The
    // pointer is moved and clicked in one xdotool call.
    const Point at = pictureIn(*window).at(picture);
    const CommandResult result =
        runOnDisplay({"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "click",
                      std::to_string(mouseButton)});
    EXPECT_EQ(result.status, 0) << "xdotool failed: " << result.errors;
}

// keys uses xdotool's key syntax, such as "ctrl+s".
void DesktopTest::pressKeys(const std::string& keys) {
    const CommandResult result = runOnDisplay({"xdotool", "key", keys});
    EXPECT_EQ(result.status, 0) << "xdotool failed: " << result.errors;
}

void DesktopTest::typeText(const std::string& text) {
    const CommandResult result = runOnDisplay({"xdotool", "type", text});
    EXPECT_EQ(result.status, 0) << "xdotool failed: " << result.errors;
}

void DesktopTest::resizeWindow(int width, int height) {
    // The window is found by the same title search as the queries, and xdotool resizes it in the
    // same call.
    const CommandResult result =
        runOnDisplay({"xdotool", "search", "--onlyvisible", "--name", editorTitle, "windowsize",
                      std::to_string(width), std::to_string(height)});
    EXPECT_EQ(result.status, 0) << "xdotool failed: " << result.errors;
}

} // namespace window_test
