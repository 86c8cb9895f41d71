// F5 and the level file watched, in a real window: a play command that records its arguments and
// the level file it is given, a game that fails or cannot be found, and the level file written by
// the level tool while the editor shows it.
#include "WindowFixture.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace window_test {
namespace {

using namespace std::chrono_literals;

bool UnderWine() {
    return !std::string_view(EDITOR_LAUNCHER).empty();
}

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

std::size_t LinesIn(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class PlayWindow : public EditorWindowTest {
protected:
    void prepareLaunch(LaunchOptions& options) override {
        // In the level folder, where the play command runs: it keeps what it was given there, a
        // line for each run in runs.txt, and then does what behaviour.sh says.
        if (UnderWine()) {
            writeWholeFile(programFile("record.bat"), "@echo off\r\n"
                                                      "echo %~1> arguments.txt\r\n"
                                                      "copy /y %1 played.pkr >nul\r\n"
                                                      "echo run>> runs.txt\r\n");
            options.arguments.insert(options.arguments.end(),
                                     {"--play", "record.bat {level} {file}"});
        } else {
            writeWholeFile(programFile("record.sh"), "printf '%s\\n' \"$@\" > arguments.txt\n"
                                                     "cp \"$1\" played.pkr\n"
                                                     "echo $$ >> runs.txt\n"
                                                     ". ./behaviour.sh\n");
            writeWholeFile(programFile("behaviour.sh"), "exit 0\n");
            options.arguments.insert(options.arguments.end(),
                                     {"--play", "sh record.sh {level} {file}"});
        }
    }

    void paint(int cell, int type) {
        click(layout::paletteButton(type));
        click(layout::cellClickPoint(cell));
    }

    std::string runs() const { return readWholeFile(programFile("runs.txt")); }

    testing::AssertionResult waitForBox() {
        const Rectangle middle = onScreen({250, 200, 300, 140});
        return waitForScreen([middle](const RgbImage& shot) {
            const int caption = shot.count(middle, {0, 0, 128});
            const int face = shot.count(middle, {192, 192, 192});
            if (caption > 500 && face > 5000)
                return testing::AssertionSuccess();
            return testing::AssertionFailure() << "no message box in the middle of the screen";
        });
    }
};

TEST_P(PlayWindow, F5RunsTheCommandOnTheCellsOnTheScreen) {
    ExpectedEditor expected(assetsFolder);
    paint(0, 1);
    paint(131, 3);
    paint(263, 4);
    expected.paint(0, 1);
    expected.paint(131, 3);
    expected.paint(263, 4);
    ASSERT_TRUE(waitForPicture(expected.screen()));
    pressKeys("F5");
    ASSERT_TRUE(WaitUntil([&] { return LinesIn(runs()) == 1; })) << "the play command never ran";
    ASSERT_TRUE(WaitUntil([&] { return readWholeFile(programFile("played.pkr")).size() == 1056; }));
    EXPECT_TRUE(readWholeFile(programFile("played.pkr")) == expected.levelFile())
        << "the level file the command was given does not hold the cells on the screen";
    const std::string arguments = readWholeFile(programFile("arguments.txt"));
    EXPECT_NE(arguments.find("Untitled.pkr"), std::string::npos) << arguments;
    // F5 took the editor from full screen into a window, placed with its frame on the screen
    // (under Wine the frame Windows gives it moves the picture down); F11 brings the picture
    // back to where the screen's other checks look for it.
    pressKeys("F11");
    // The game's good end shows nothing; the editor still runs and paints.
    paint(1, 2);
    expected.paint(1, 2);
    EXPECT_TRUE(waitForPicture(expected.screen())) << "a box, or the editor no longer paints";
    EXPECT_TRUE(editor->running());
}

TEST_P(PlayWindow, F5AgainEndsTheRunningGameFirst) {
    writeWholeFile(programFile("behaviour.sh"), "exec sleep 60\n");
    pressKeys("F5");
    ASSERT_TRUE(WaitUntil([&] { return LinesIn(runs()) == 1; }));
    const pid_t first = std::stoi(runs());
    pressKeys("F5");
    ASSERT_TRUE(WaitUntil([&] { return LinesIn(runs()) == 2; }));
    // Reaped by the editor: gone.
    EXPECT_TRUE(WaitUntil([&] { return ::kill(first, 0) != 0; })) << "the first game still runs";
    const pid_t second = std::stoi(runs().substr(runs().find('\n') + 1));
    EXPECT_EQ(::kill(second, 0), 0);
    // Exit ends the second one too.
    click(layout::commandButton(layout::Command::Exit));
    EXPECT_EQ(editor->waitForExit(20s), std::optional<int>(0));
    EXPECT_TRUE(WaitUntil([&] {
        const std::string stat = readWholeFile("/proc/" + std::to_string(second) + "/stat");
        return stat.empty() || stat.find(") Z") != std::string::npos;
    })) << "the game outlived the editor";
}

// A game the command starts in the background runs on when the shell has ended, until F5 again
// ends it and starts the game anew, and Exit ends that one. The editor once ended the game as
// soon as the shell had ended.
TEST_P(PlayWindow, AGameStartedInTheBackgroundRunsOnUntilF5AgainOrExit) {
    if (UnderWine())
        GTEST_SKIP() << "a background job is a POSIX shell's";
    writeWholeFile(programFile("behaviour.sh"), "sleep 1000 &\necho $! >> games.txt\n");
    const auto games = [&] { return readWholeFile(programFile("games.txt")); };
    const auto line = [](const std::string& text, std::size_t index) {
        std::size_t start = 0;
        for (; index > 0; --index)
            start = text.find('\n', start) + 1;
        return text.substr(start, text.find('\n', start) - start);
    };
    const auto ended = [&](const std::string& pid) {
        const std::string stat = readWholeFile("/proc/" + pid + "/stat");
        return stat.empty() || stat.find(") Z") != std::string::npos;
    };
    ExpectedEditor expected(assetsFolder);
    pressKeys("F5");
    ASSERT_TRUE(WaitUntil([&] { return LinesIn(games()) == 1; })) << "the game never started";
    ASSERT_TRUE(WaitUntil([&] { return ended(line(runs(), 0)); })) << "the shell runs on";
    // The editor's loop goes on past the shell's end, and the game with it.
    pressKeys("F11");
    paint(1, 2);
    expected.paint(1, 2);
    ASSERT_TRUE(waitForPicture(expected.screen()));
    EXPECT_FALSE(ended(line(games(), 0))) << "the game was ended with its shell";
    pressKeys("F5");
    ASSERT_TRUE(WaitUntil([&] { return LinesIn(games()) == 2; }))
        << "the next F5 did not start the game";
    EXPECT_TRUE(WaitUntil([&] { return ended(line(games(), 0)); })) << "the first game runs on";
    EXPECT_FALSE(ended(line(games(), 1)));
    click(layout::commandButton(layout::Command::Exit));
    EXPECT_EQ(editor->waitForExit(20s), std::optional<int>(0)) << "Exit waited on the game";
    EXPECT_TRUE(WaitUntil([&] { return ended(line(games(), 1)); })) << "the game outlived Exit";
    // What a fault left is ended: those of the numbers that are still such a game.
    for (const std::size_t index : {0u, 1u}) {
        const std::string pid = line(games(), index);
        if (readWholeFile("/proc/" + pid + "/cmdline") == std::string("sleep\0"
                                                                      "1000\0",
                                                                      11))
            ::kill(std::stoi(pid), SIGKILL);
    }
}

// A game that leaves a daemon behind, which holds the editor's pipe and is in a process group
// of its own: F5 again starts the game anew and Exit ends the editor, and no daemon is left.
// The editor once waited for ever on the daemon's standard error.
TEST_P(PlayWindow, AGameThatLeavesADaemonNeitherHoldsF5NorExit) {
    if (UnderWine())
        GTEST_SKIP() << "setsid is a POSIX command";
    writeWholeFile(programFile("behaviour.sh"),
                   "setsid sh -c 'echo $$ >> daemons.txt; exec sleep 1000' &\n"
                   "while [ ! -s daemons.txt ] || [ $(wc -l < daemons.txt) -lt $(wc -l < "
                   "runs.txt) ]; do sleep 0.01; done\n"
                   "exec sleep 60\n");
    const auto daemons = [&] { return readWholeFile(programFile("daemons.txt")); };
    const auto ended = [&](const std::string& pids) {
        for (std::size_t start = 0, end = pids.find('\n'); end != std::string::npos;
             start = end + 1, end = pids.find('\n', start)) {
            const std::string stat =
                readWholeFile("/proc/" + pids.substr(start, end - start) + "/stat");
            if (!stat.empty() && stat.find(") Z") == std::string::npos)
                return false;
        }
        return true;
    };
    pressKeys("F5");
    ASSERT_TRUE(WaitUntil([&] { return LinesIn(daemons()) == 1; })) << "no daemon started";
    pressKeys("F5");
    EXPECT_TRUE(WaitUntil([&] { return LinesIn(daemons()) == 2; }))
        << "the next F5 did not start the game";
    EXPECT_TRUE(WaitUntil([&] { return ended(daemons().substr(0, daemons().find('\n') + 1)); }))
        << "the first daemon runs on";
    click(layout::commandButton(layout::Command::Exit));
    EXPECT_EQ(editor->waitForExit(20s), std::optional<int>(0)) << "Exit waited on the daemon";
    EXPECT_TRUE(WaitUntil([&] { return ended(daemons()); })) << "a daemon outlived the editor";
    // What a fault left is ended: those of the numbers that are still such a daemon.
    const std::string left = daemons();
    for (std::size_t start = 0, end = left.find('\n'); end != std::string::npos;
         start = end + 1, end = left.find('\n', start)) {
        const std::string pid = left.substr(start, end - start);
        if (readWholeFile("/proc/" + pid + "/cmdline") == std::string("sleep\0"
                                                                      "1000\0",
                                                                      11))
            ::kill(std::stoi(pid), SIGKILL);
    }
}

TEST_P(PlayWindow, AFailedGameAndAMissingOneShowABox) {
    ExpectedEditor expected(assetsFolder);
    paint(5, 2);
    expected.paint(5, 2);
    ASSERT_TRUE(waitForPicture(expected.screen()));
    for (const char* behaviour :
         {"echo 'the level has no start' >&2; exit 3\n", "no-such-game-anywhere \"$1\"\n"}) {
        SCOPED_TRACE(behaviour);
        writeWholeFile(programFile("behaviour.sh"), behaviour);
        pressKeys("F5");
        ASSERT_TRUE(waitForBox());
        pressKeys("Return");
        ASSERT_TRUE(waitForPicture(expected.screen())) << "the box did not close";
    }
}

class WatchedLevelWindow : public EditorWindowTest {
protected:
    void prepareLaunch(LaunchOptions& options) override {
        writeWholeFile(programFile("a.pkr"), first().levelFile());
        options.arguments.push_back(programFile("a.pkr").string());
    }
    static ExpectedEditor first() {
        ExpectedEditor level(ASSETS_FOLDER);
        level.paint(0, 1);
        level.paint(50, 2);
        return level;
    }
    // pelkar-level from-text, as a designer would run it beside the editor.
    void writeWithTool(const std::string& rows) {
        writeWholeFile(programFile("rows.txt"), rows);
        LaunchOptions tool;
        tool.arguments = {TOOL_PATH, "from-text", programFile("rows.txt").string(), "-o",
                          programFile("a.pkr").string()};
        const CommandResult result = runCommand(tool);
        ASSERT_EQ(result.status, 0) << result.errors;
    }
};

TEST_P(WatchedLevelWindow, AWriteByTheLevelToolShowsAndCtrlZBringsTheOldCellsBack) {
    ExpectedEditor expected = first();
    ASSERT_TRUE(waitForPicture(expected.screen()));
    std::string rows = "4" + std::string(23, '.') + "\n";
    for (int row = 1; row < layout::rows; ++row)
        rows += std::string(23, '.') + "3\n";
    writeWithTool(rows);
    ExpectedEditor written(assetsFolder);
    written.paint(0, 4);
    for (int row = 1; row < layout::rows; ++row)
        written.paint(row * layout::columns + 23, 3);
    ASSERT_TRUE(waitForPicture(written.screen())) << "the cells the tool wrote are not shown";
    pressKeys("ctrl+z");
    ASSERT_TRUE(waitForPicture(expected.screen())) << "Ctrl+Z did not bring the old cells back";

    // With a change in the editor, a write elsewhere leaves the screen as it is.
    pressKeys("ctrl+y");
    written.paint(100, 2);
    click(layout::paletteButton(2));
    click(layout::cellClickPoint(100));
    ASSERT_TRUE(waitForPicture(written.screen()));
    std::string ones;
    for (int row = 0; row < layout::rows; ++row)
        ones += std::string(24, '1') + "\n";
    writeWithTool(ones);
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(waitForPicture(written.screen())) << "the unsaved change did not stay";
}

// A project file that cannot be read, with a key of 20 KB: the box that tells it quotes 40 bytes
// of the key and fits the screen, and the editor goes on. The message once quoted the whole key,
// and a box taller than the screen drew outside its pixels: the editor ended with SIGSEGV before
// its window showed anything (with a 3 KB key already on some builds).
class ProjectFileWindow : public PlayWindow {
protected:
    void prepareLaunch(LaunchOptions& options) override {
        writeWholeFile(programFile("pelkar.toml"), std::string(20000, 'W') + " = 1\n");
        (void)options;
    }
};

TEST_P(ProjectFileWindow, AHugeUnknownKeyGetsAShortBoxAndTheEditorGoesOn) {
    ASSERT_TRUE(waitForBox()) << "no box; the editor " << (editor->running() ? "runs" : "ended");
    pressKeys("Return");
    ExpectedEditor expected(assetsFolder);
    EXPECT_TRUE(waitForPicture(expected.screen())) << "the box did not close";
    EXPECT_TRUE(editor->running());
}

INSTANTIATE_TEST_SUITE_P(Screens, PlayWindow,
                         testing::Values(ScreenMode{800, 600, 16}, ScreenMode{1024, 768, 24}),
                         screenModeName);
INSTANTIATE_TEST_SUITE_P(Screens, WatchedLevelWindow,
                         testing::Values(ScreenMode{800, 600, 16}, ScreenMode{1024, 768, 24}),
                         screenModeName);

INSTANTIATE_TEST_SUITE_P(Screens, ProjectFileWindow,
                         testing::Values(ScreenMode{800, 600, 16}, ScreenMode{1024, 768, 24}),
                         screenModeName);

} // namespace
} // namespace window_test
