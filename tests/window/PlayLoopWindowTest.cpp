// The designer's loop in a real window, with the level tool and the game's project in the play
// command: check --rules and export on {level} find the project file, {row} and {column} give the
// cell under the pointer, Shift+F5 ends a game that will not end by itself, and the keyboard comes
// back to the editor when a game's window that took it closes on a display without a window
// manager. The play command runs play.sh in the level folder, which each test writes.
#include "WindowFixture.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

namespace window_test {
namespace {

using namespace std::chrono_literals;

// Waits up to 30 seconds for the condition.
bool WaitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

constexpr char kProject[] = "[tiles]\n"
                            "0 = \"floor\"\n"
                            "1 = \"wall\"\n"
                            "3 = \"start\"\n"
                            "[[rules]]\n"
                            "count = \"start\"\n"
                            "min = 1\n"
                            "max = 1\n";

class PlayLoopWindow : public EditorWindowTest {
protected:
    void prepareLaunch(LaunchOptions& options) override {
        writeWholeFile(programFile("pelkar.toml"), kProject);
        writeWholeFile(programFile("play.sh"), "exit 0\n");
        options.arguments.insert(options.arguments.end(),
                                 {"--play", "sh play.sh {level} {row} {column}"});
    }
    void play(const std::string& script) {
        writeWholeFile(programFile("play.sh"), script);
        pressKeys("F5");
    }
    void paint(int cell, int type) {
        click(layout::paletteButton(type));
        click(layout::cellClickPoint(cell));
    }
    std::string quoted(const std::filesystem::path& path) const {
        return "'" + path.string() + "'";
    }
    CommandResult onDisplay(std::vector<std::string> arguments) {
        LaunchOptions options;
        options.arguments = std::move(arguments);
        options.environment = {{"DISPLAY", serverDisplay()}};
        return runCommand(options);
    }
    testing::AssertionResult waitForBox() {
        const Rectangle middle = onScreen({250, 200, 300, 140});
        return waitForScreen([middle](const RgbImage& shot) {
            if (shot.count(middle, {0, 0, 128}) > 500 && shot.count(middle, {192, 192, 192}) > 5000)
                return testing::AssertionSuccess();
            return testing::AssertionFailure() << "no message box in the middle of the screen";
        });
    }
};

TEST_P(PlayLoopWindow, CheckRulesOnTheCopyKeepsTheGamesRules) {
    // The report goes to standard error too, whose last line the box shows.
    const std::string script = std::string("'") + TOOL_PATH +
                               "' check --rules \"$1\" > check.txt 2> check-errors.txt\n"
                               "status=$?; cat check.txt >&2; echo $status > status.txt\n"
                               "exit $status\n";
    ExpectedEditor expected(assetsFolder);
    // No start: rule 1 is broken.
    play(script);
    ASSERT_TRUE(WaitUntil([&] { return !readWholeFile(programFile("status.txt")).empty(); }));
    EXPECT_EQ(readWholeFile(programFile("status.txt")), "1\n")
        << readWholeFile(programFile("check-errors.txt"));
    EXPECT_NE(readWholeFile(programFile("check.txt"))
                  .find("Untitled.pkr: rule 1 (count = \"start\", min = 1, max = 1): no cell of "
                        "start, at least 1"),
              std::string::npos)
        << readWholeFile(programFile("check.txt"));
    ASSERT_TRUE(waitForBox()) << "the broken rule is not shown";
    pressKeys("Return");
    ASSERT_TRUE(waitForPicture(expected.screen())) << "the box did not close";

    // One start: the level keeps the rules, and the game's good end shows nothing.
    paint(30, 3);
    expected.paint(30, 3);
    ASSERT_TRUE(waitForPicture(expected.screen()));
    std::filesystem::remove(programFile("status.txt"));
    play(script);
    ASSERT_TRUE(WaitUntil([&] { return !readWholeFile(programFile("status.txt")).empty(); }));
    EXPECT_EQ(readWholeFile(programFile("status.txt")), "0\n")
        << readWholeFile(programFile("check.txt"))
        << readWholeFile(programFile("check-errors.txt"));
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(waitForPicture(expected.screen())) << "a box, or the editor no longer paints";
}

TEST_P(PlayLoopWindow, ExportOfTheCopyNamesTheTilesAsTheProjectDoes) {
    paint(0, 1);
    play(std::string("'") + TOOL_PATH + "' export \"$1\" -o map.tmx 2> export-errors.txt\n");
    ASSERT_TRUE(WaitUntil([&] { return !readWholeFile(programFile("map.tmx")).empty(); }))
        << readWholeFile(programFile("export-errors.txt"));
    const std::string map = readWholeFile(programFile("map.tmx"));
    for (const char* name : {"floor", "wall", "start"})
        EXPECT_NE(map.find("<property name=\"name\" value=\"" + std::string(name) + "\"/>"),
                  std::string::npos)
            << name << "\n"
            << map;
}

TEST_P(PlayLoopWindow, RowAndColumnAreTheCellUnderThePointerOrEmpty) {
    const struct {
        const char* what;
        Point pointer;
        const char* cell;
    } rows[] = {{"cell 0", layout::cellClickPoint(0), "1\n1\n"},
                {"row 4, column 7", layout::cellClickPoint(3 * 24 + 6), "4\n7\n"},
                {"the last cell", layout::cellClickPoint(263), "11\n24\n"},
                {"over the palette", layout::paletteButton(2), "\n\n"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove(programFile("cell.txt"));
        moveTo(row.pointer);
        play("printf '%s\\n' \"$2\" \"$3\" > cell.tmp; mv cell.tmp cell.txt\n");
        ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(programFile("cell.txt")); }));
        EXPECT_EQ(readWholeFile(programFile("cell.txt")), row.cell);
    }
}

// The process group's members as ps lists them.
std::vector<pid_t> GroupMembers(pid_t group) {
    LaunchOptions options;
    options.arguments = {"ps", "-eo", "pid=,pgid="};
    std::istringstream lines(runCommand(options).output);
    std::vector<pid_t> members;
    pid_t pid = 0;
    pid_t pgid = 0;
    while (lines >> pid >> pgid)
        if (pgid == group)
            members.push_back(pid);
    return members;
}

TEST_P(PlayLoopWindow, ShiftF5EndsAGameThatIgnoresTerminationAndItsChildren) {
    // Nothing runs: Shift+F5 does nothing.
    pressKeys("shift+F5");
    // The game and two children, all ignoring SIGTERM.
    play("trap '' TERM\n"
         "sh -c 'sleep 300' &\n"
         "sleep 300 &\n"
         "ps -o pgid= -p $$ | tr -d ' ' > group.txt\n"
         "echo run >> runs.txt\n"
         "wait\n");
    ASSERT_TRUE(WaitUntil([&] { return !readWholeFile(programFile("group.txt")).empty(); }));
    const pid_t group = std::stoi(readWholeFile(programFile("group.txt")));
    ASSERT_TRUE(WaitUntil([&] { return GroupMembers(group).size() >= 4; }))
        << GroupMembers(group).size() << " processes in the game's group";
    pressKeys("shift+F5");
    EXPECT_TRUE(WaitUntil([&] { return GroupMembers(group).empty(); }))
        << testing::PrintToString(GroupMembers(group)) << " still run";
    // Ended by the user: no box, no new game, the editor goes on.
    ExpectedEditor expected(assetsFolder);
    paint(7, 2);
    expected.paint(7, 2);
    EXPECT_TRUE(waitForPicture(expected.screen())) << "a box, or the editor no longer paints";
    EXPECT_EQ(readWholeFile(programFile("runs.txt")), "run\n");
    EXPECT_TRUE(editor->running());
}

TEST_P(PlayLoopWindow, TheKeyboardComesBackWhenTheGamesWindowCloses) {
    const CommandResult found = onDisplay({"xdotool", "search", "--name", "^Pelkar_Editor$"});
    ASSERT_EQ(found.status, 0) << found.errors;
    const std::string editorWindow = found.output;
    const auto focused = [&] { return onDisplay({"xdotool", "getwindowfocus"}).output; };
    ExpectedEditor expected(assetsFolder);
    paint(4, 1);
    expected.paint(4, 1);
    ASSERT_TRUE(waitForPicture(expected.screen()));
    // The game's window takes the keyboard, leaving it nowhere when it closes.
    play(std::string("'") + FOCUS_TAKER_PATH + "' \"$PWD/focused\"\n");
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(programFile("focused")); }));
    ASSERT_NE(focused(), editorWindow) << "the game's window did not take the keyboard";
    std::filesystem::remove(programFile("focused"));
    EXPECT_TRUE(WaitUntil([&] { return focused() == editorWindow; }))
        << "the keyboard is with " << focused() << ", the editor's window is " << editorWindow;
    // A key acts: 3 chooses type 3, which the next press paints.
    ASSERT_TRUE(waitForPicture(expected.screen())) << "the game's window is still shown";
    pressKeys("3");
    click(layout::cellClickPoint(5));
    expected.paint(5, 3);
    EXPECT_TRUE(waitForPicture(expected.screen())) << "the key did not reach the editor";
}

INSTANTIATE_TEST_SUITE_P(Screens, PlayLoopWindow,
                         testing::Values(ScreenMode{800, 600, 16}, ScreenMode{1024, 768, 24}),
                         screenModeName);

} // namespace
} // namespace window_test
