// Starts that cannot give the user a window, and the ends of a running editor: each ends with a
// message and status 1 (or, for a hang-up, as an Exit does), never a crash and never a program
// left running with nothing on the screen. The executable runs as a child, with its environment
// and limits set as a hostile start would have them.
#include "WindowFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

namespace window_test {
namespace {

using namespace std::chrono_literals;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr char kModeMessage[] = "Pelkar_Editor: Display mode cannot be changed (800x600 16bit)";

// The editor started through the shell with one `ulimit` option set first, and with no
// descriptor beyond the standard three that the test run may have left open.
LaunchOptions LimitedStart(const std::string& limit, const std::filesystem::path& folder) {
    LaunchOptions options;
    options.arguments = {"bash", "-c",
                         "for fd in {3..63}; do eval \"exec $fd>&-\"; done; ulimit " + limit +
                             " && exec \"$0\"",
                         EDITOR_PATH};
    options.workingFolder = folder;
    return options;
}

// A kB figure of /proc/<id>/status, 0 when there is none.
long StatusKilobytes(pid_t id, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(id) + "/status");
    std::string name;
    long value = 0;
    while (status >> name) {
        if (name == field + ":" && status >> value)
            return value;
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

TEST(EditorStart, WithNoDisplayAndNoDriverAskedForItSaysSoAndEndsWithStatusOne) {
    // SDL would fall back to its offscreen driver and run on with nothing shown.
    TemporaryFolder folder;
    LaunchOptions options;
    options.arguments = {EDITOR_PATH};
    options.environment = {{"DISPLAY", std::nullopt},
                           {"WAYLAND_DISPLAY", std::nullopt},
                           {"XDG_RUNTIME_DIR", std::nullopt},
                           {"SDL_VIDEODRIVER", std::nullopt}};
    options.environment["XDG_STATE_HOME"] = (folder.path() / "state").string();
    options.workingFolder = folder.path();
    const CommandResult result = runCommand(options, 20s);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.errors.find(kModeMessage), std::string::npos)
        << "standard error: " << result.errors;
}

TEST(EditorStart, UnderAnAddressSpaceTooSmallItEndsWithAMessageAndStatusOne) {
    if (kSanitized)
        GTEST_SKIP() << "the sanitizers reserve far more address space than any limit allows";
    // How much address space a start on the dummy driver takes at its peak.
    TemporaryFolder folder;
    long peak = 0;
    {
        LaunchOptions options;
        options.arguments = {EDITOR_PATH};
        options.environment = {{"SDL_VIDEODRIVER", "dummy"},
                               {"XDG_STATE_HOME", (folder.path() / "state").string()}};
        options.workingFolder = folder.path();
        ChildProcess editor(options);
        for (int unchanged = 0; unchanged < 10 && editor.running();) {
            std::this_thread::sleep_for(100ms);
            const long now = StatusKilobytes(editor.id(), "VmPeak");
            unchanged = now == peak ? unchanged + 1 : 0;
            peak = now;
        }
        ASSERT_TRUE(editor.running()) << "the editor did not start on the dummy driver";
    }
    ASSERT_GT(peak, 0);
    // Limits below what the start needs, down to where the libraries still load.
    for (long below = 1024; below <= 4096; below += 1024) {
        LaunchOptions options = LimitedStart("-v " + std::to_string(peak - below), folder.path());
        options.environment = {{"SDL_VIDEODRIVER", "dummy"},
                               {"XDG_STATE_HOME", (folder.path() / "state").string()}};
        const CommandResult result = runCommand(options, 20s);
        EXPECT_EQ(result.status, 1)
            << (peak - below) << " kB (peak " << peak
            << " kB); a status of 128 + n is signal n. Standard error: " << result.errors;
        EXPECT_NE(result.errors.find("Pelkar_Editor: "), std::string::npos)
            << (peak - below) << " kB: no message";
    }
}

// DISPLAY names a server that never comes: after waiting for it a while, the start fails with
// SDL's own reason after what could not be had, a window or the full-screen mode.
TEST(EditorStart, WithNoServerOnItsDisplayItNamesSdlsReason) {
    int display = 600;
    while (displayInUse(display))
        ++display;
    std::string displayName = ":";
    displayName += std::to_string(display);
    TemporaryFolder folder;
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } rows[] = {
        {{EDITOR_PATH}, "Pelkar_Editor: Display mode cannot be changed (800x600 16bit): "},
        {{EDITOR_PATH, "--window"}, "Pelkar_Editor: Window cannot be made: "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.arguments.size() > 1 ? "--window" : "full screen");
        LaunchOptions options;
        options.arguments = row.arguments;
        options.environment = {{"DISPLAY", displayName},
                               {"WAYLAND_DISPLAY", std::nullopt},
                               {"SDL_VIDEODRIVER", "x11"}};
        options.workingFolder = folder.path();
        const CommandResult result = runCommand(options, 30s);
        EXPECT_EQ(result.status, 1);
        // SDL's words for a display it cannot open.
        EXPECT_NE(result.errors.find(std::string(row.message) + "x11 not available"),
                  std::string::npos)
            << "standard error: " << result.errors;
    }
}

// An X server of its own with an editor already running on it.
class RunningEditor : public EditorWindowTest {};

TEST_P(RunningEditor, WithFourFileDescriptorsASecondStartSaysTheDisplayModeCannotBeChanged) {
    if (kSanitized)
        GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own to check memory; "
                        "with four it reports objects it cannot read as invalid";
    LaunchOptions options = LimitedStart("-n 4", workingFolder);
    options.environment = {{"DISPLAY", serverDisplay()},
                           {"WAYLAND_DISPLAY", std::nullopt},
                           {"SDL_VIDEODRIVER", std::nullopt},
                           {"XDG_STATE_HOME", stateFolder().string()}};
    const CommandResult result = runCommand(options, 20s);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.errors.find(kModeMessage), std::string::npos)
        << "standard error: " << result.errors;
}

TEST_P(RunningEditor, AHangUpDuringASaveLetsItCompleteAndEndsTheProgram) {
    click(layout::commandButton(layout::Command::Save));
    click(layout::nameField());
    pressKeys("ctrl+a");
    typeText("hup.pkr");
    pressKeys("Return");
    ASSERT_EQ(::kill(editor->id(), SIGHUP), 0);
    EXPECT_EQ(editor->waitForExit(20s), std::optional<int>(0));
    // The save happened whole or not at all, and left nothing else behind.
    for (const auto& entry : std::filesystem::directory_iterator(programFolder)) {
        const std::string name = entry.path().filename().string();
        if (name == "hup.pkr")
            EXPECT_EQ(std::filesystem::file_size(entry.path()), 1056u);
        else
            EXPECT_EQ(name, std::filesystem::path(EDITOR_PATH).filename().string());
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, RunningEditor, testing::Values(ScreenMode{800, 600, 16}),
                         screenModeName);

} // namespace
} // namespace window_test
