// F5 and the level file watched: the play command built for its paths, run on a copy of the level
// as the editor holds it, its end told; the level file written by another program loaded again.
// The commands are real shell commands, the writes real writes that the system reports.
#include "EditorFixture.h"

#include "app/Playing.h"
#include "drawing/GridGeometry.h"
#include "level/LevelFile.h"
#include "level/LevelText.h"
#include "level/PathName.h"
#include "toolkit/MessageBox.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using platform::Key;

namespace {

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

std::string LevelBytes(const level::LevelGrid& grid) {
    const level::LevelFileBytes bytes = level::EncodeLevel(grid);
    return {bytes.begin(), bytes.end()};
}

// What the shell gives a program for the expanded command, one NUL-ended word each.
std::vector<std::string> WordsAfterShell(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[256];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, count);
    ::pclose(pipe);
    std::vector<std::string> words;
    std::size_t start = 0;
    for (std::size_t end = output.find('\0'); end != std::string::npos;
         start = end + 1, end = output.find('\0', start))
        words.push_back(output.substr(start, end - start));
    return words;
}

TEST(PlayCommand, PathsReachTheCommandAsTheyAreWhateverTheyHold) {
    struct Row {
        const char* name;
        std::string level;
        std::optional<std::string> file;
    };
    const Row rows[] = {
        {"plain", "/tmp/play/MyLev.pkr", "/home/me/levels/MyLev.pkr"},
        {"spaces", "/tmp/my play/My Lev.pkr", "/home/me/my levels/  two  .pkr"},
        {"single quotes", "/tmp/it's/a'b'.pkr", "/x/'''.pkr"},
        {"double quotes and backslashes", "/tmp/\"q\"/a\\b\\\\.pkr", "/x/\\\"/.pkr"},
        {"what the shell expands", "/tmp/$HOME/`id`/$(id)/*.pkr", "/x/~/!$?;&|<>#.pkr"},
        {"beyond ASCII", "/tmp/\xC3\x84rger/\xCE\x94\xCE\xAD\xCE\xBB\xCF\x84\xCE\xB1.pkr",
         "/x/\xD0\x96\xD1\x83\xD0\xBA \xE6\xBC\xA2.pkr"},
        {"a line break", "/tmp/two\nlines.pkr", "/x/\n"},
        {"no file", "/tmp/play/Untitled.pkr", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<std::filesystem::path> file =
            row.file ? std::optional(level::PathOfName(*row.file)) : std::nullopt;
        // Braces the command names are its own; others are left as they are.
        const std::string command =
            app::ExpandPlayCommand("printf '%s\\0' {level} --file={file} '{x}' {level}",
                                   level::PathOfName(row.level), file);
        EXPECT_EQ(WordsAfterShell(command),
                  (std::vector<std::string>{row.level, "--file=" + row.file.value_or(""), "{x}",
                                            row.level}))
            << command;
    }
}

TEST(PlayCommand, RowAndColumnAreThePointedCellsCountedFromOneOrEmptyWords) {
    const struct {
        std::optional<level::CellIndex> cell;
        const char* row;
        const char* column;
    } rows[] = {
        {0, "1", "1"}, {23, "1", "24"}, {24, "2", "1"}, {263, "11", "24"}, {std::nullopt, "", ""}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.cell ? std::to_string(*row.cell) : "off the grid");
        const std::string command = app::ExpandPlayCommand(
            "printf '%s\\0' {row} {column} x{row}{column}y", "/tmp/a.pkr", std::nullopt, row.cell);
        EXPECT_EQ(WordsAfterShell(command),
                  (std::vector<std::string>{row.row, row.column,
                                            std::string("x") + row.row + row.column + "y"}))
            << command;
    }
}

class Playing : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // The runs' temporary folders go here, to be counted.
        m_runs = m_folder / "runs";
        std::filesystem::create_directory(m_runs);
        m_oldTemporary = std::getenv("TMPDIR") ? std::optional<std::string>(std::getenv("TMPDIR"))
                                               : std::nullopt;
        setenv("TMPDIR", m_runs.c_str(), 1);
        m_record = m_folder / "record";
        std::filesystem::create_directory(m_record);
        // Records its arguments, the folder it runs in and the level file's bytes.
        WriteText(m_folder / "record.sh", "out='" + m_record.string() +
                                              "'\n"
                                              "printf '%s\\n' \"$@\" > \"$out/arguments\"\n"
                                              "pwd > \"$out/folder\"\n"
                                              "cat \"$1\" > \"$out/level\"\n");
    }
    void TearDown() override {
        EditorFixture::TearDown();
        if (m_oldTemporary)
            setenv("TMPDIR", m_oldTemporary->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    std::string recordCommand() const {
        return "sh '" + (m_folder / "record.sh").string() + "' {level} {file}";
    }

    // Takes what the loop would be woken for until the condition holds (ten seconds at most).
    bool waitFor(const std::function<bool()>& condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            m_mainWindow->takeNews();
            frame();
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Takes news for a while, where nothing is expected to change.
    void settle() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < end) {
            m_mainWindow->takeNews();
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    bool waitForRunEnd() {
        return waitFor([&] { return m_mainWindow->playRun() == nullptr; });
    }
    std::size_t runFolders() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(m_runs),
                                                      std::filesystem::directory_iterator()));
    }
    std::string boxText() const {
        const platform::MessageBox* box = m_application->messageBox();
        return box ? box->text() : "(no box)";
    }
    void load(const std::string& name) {
        click(centreOf(m_mainWindow->commandPanel().button(ui::Command::Load)));
        m_mainWindow->filePanel().nameField().setText(name);
        doubleClick(listEntry(0));
        ASSERT_EQ(m_application->messageBox(), nullptr) << boxText();
    }
    void paint(level::CellIndex cell, level::TileType type) {
        pickType(type);
        const platform::Point origin = drawing::kScreenGrid.cellOrigin(cell);
        click({origin.x + 10, origin.y + 10});
    }
    // A new main window over the same folder, as a new start of the editor, `before` done first.
    void restart(const std::function<void(app::MainWindow&)>& before = {}) {
        m_mainWindow.reset();
        m_mainWindow = std::make_unique<app::MainWindow>(*m_application);
        m_mainWindow->setProgramFolder(m_folder / "");
        if (before)
            before(*m_mainWindow);
        m_application->start(*m_mainWindow);
        frame();
    }

    std::filesystem::path m_runs;
    std::filesystem::path m_record;
    std::optional<std::string> m_oldTemporary;
};

TEST_F(Playing, F5RunsTheCommandOnACopyOfTheLevelWithItsUnsavedChanges) {
    level::LevelGrid saved;
    saved.setCell(0, 1);
    writeLevel("My Lev.pkr", saved);
    load("My Lev.pkr");
    paint(5, 3); // not saved
    m_mainWindow->setPlayCommand(recordCommand());
    ASSERT_EQ(m_application->display().presentation(), platform::Presentation::FullScreen);
    key(Key::F5);
    // In full screen the editor first gives the screen up.
    EXPECT_EQ(m_application->display().presentation(), platform::Presentation::Window);
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(m_application->messageBox(), nullptr) << boxText();

    level::LevelGrid shown = saved;
    shown.setCell(5, 3);
    EXPECT_EQ(ReadText(m_record / "level"), LevelBytes(shown));
    const std::string arguments = ReadText(m_record / "arguments");
    const std::string copy = arguments.substr(0, arguments.find('\n'));
    EXPECT_EQ(std::filesystem::path(copy).filename(), "My Lev.pkr");
    EXPECT_EQ(std::filesystem::path(copy).parent_path().parent_path(), m_runs);
    EXPECT_EQ(arguments.substr(copy.size() + 1), (m_folder / "My Lev.pkr").string() + "\n");
    EXPECT_EQ(
        std::filesystem::canonical(
            ReadText(m_record / "folder").substr(0, ReadText(m_record / "folder").size() - 1)),
        std::filesystem::canonical(m_folder));
    EXPECT_EQ(runFolders(), 0u) << "the copy outlived the run";
    EXPECT_EQ(m_mainWindow->levelGrid(), shown);
    const std::string savedBytes = LevelBytes(saved);
    EXPECT_EQ(bytesOf("My Lev.pkr"),
              std::vector<unsigned char>(savedBytes.begin(), savedBytes.end()));

    // With no file loaded or saved: a level named Untitled.pkr, and an empty {file}.
    restart([&](app::MainWindow& mainWindow) { mainWindow.setPlayCommand(recordCommand()); });
    key(Key::F5);
    ASSERT_TRUE(waitForRunEnd());
    const std::string fresh = ReadText(m_record / "arguments");
    EXPECT_EQ(std::filesystem::path(fresh.substr(0, fresh.find('\n'))).filename(), "Untitled.pkr");
    EXPECT_EQ(fresh.substr(fresh.find('\n')), "\n\n");
    EXPECT_EQ(ReadText(m_record / "level"), LevelBytes(level::LevelGrid()));
}

TEST_F(Playing, HowARunEndsIsToldOnlyWhenItFailed) {
    struct Row {
        const char* name;
        std::string command;
        std::string box; // "" for none
    };
    const Row rows[] = {
        {"a good end", "echo fine >&2; exit 0", ""},
        {"a status and the last line on standard error",
         "echo first >&2; printf 'the level has no start\\r\\n\\n' >&2; echo out; exit 3",
         "The play command ended with status 3.\nthe level has no start"},
        {"a last line without its line end", "printf 'one\\ntwo' >&2; exit 1",
         "The play command ended with status 1.\ntwo"},
        {"a command that does not exist", "no-such-game-here {level}",
         "The play command ended with status 127.\nsh: 1: no-such-game-here: not found"},
        {"a signal", "kill -9 $$", "The play command was ended by signal 9."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_mainWindow->setPlayCommand(row.command);
        key(Key::F5);
        ASSERT_TRUE(waitForRunEnd());
        EXPECT_EQ(boxText(), row.box.empty() ? "(no box)" : row.box);
        EXPECT_EQ(runFolders(), 0u);
        if (m_application->messageBox())
            key(Key::Enter);
        ASSERT_EQ(m_application->messageBox(), nullptr);
    }
}

TEST_F(Playing, ACommandThatCannotStartIsToldAndLeavesNoCopy) {
    // The level folder is gone from under the editor.
    const std::filesystem::path gone = m_folder / "gone";
    std::filesystem::create_directory(gone);
    std::filesystem::current_path(gone);
    std::filesystem::remove(gone);
    m_mainWindow->setPlayCommand("true");
    key(Key::F5);
    EXPECT_EQ(m_mainWindow->playRun(), nullptr);
    EXPECT_NE(boxText().find("The command cannot start"), std::string::npos) << boxText();
    EXPECT_EQ(runFolders(), 0u);
}

bool HasEnded(pid_t process) {
    // Gone, or a zombie that its new parent has not reaped yet. A process that goes while its
    // file is read fails the read.
    std::string stat;
    try {
        stat = ReadText("/proc/" + std::to_string(process) + "/stat");
    } catch (const std::ios_base::failure&) {
        return true;
    }
    return stat.empty() || stat.find(") Z") != std::string::npos;
}

TEST_F(Playing, F5AgainEndsTheRunningGameAndWhatItStartedThenStartsAnew) {
    // The shell starts a game in the background and waits for it.
    m_mainWindow->setPlayCommand("sleep 60 & echo $$ $! >> '" + (m_record / "pids").string() +
                                 "'; wait");
    key(Key::F5);
    ASSERT_TRUE(waitFor([&] { return !ReadText(m_record / "pids").empty(); }));
    const app::PlayRun* first = m_mainWindow->playRun();
    ASSERT_NE(first, nullptr);
    const std::filesystem::path firstCopy = first->levelFile();
    key(Key::F5);
    ASSERT_TRUE(waitFor([&] {
        const std::string pids = ReadText(m_record / "pids");
        return std::count(pids.begin(), pids.end(), '\n') == 2;
    }));
    pid_t shell = 0;
    pid_t game = 0;
    ASSERT_EQ(std::sscanf(ReadText(m_record / "pids").c_str(), "%d %d", &shell, &game), 2);
    EXPECT_TRUE(HasEnded(shell));
    EXPECT_TRUE(HasEnded(game)) << "the game the first run started still runs";
    EXPECT_FALSE(std::filesystem::exists(firstCopy));
    EXPECT_EQ(runFolders(), 1u);
    settle();
    EXPECT_EQ(m_application->messageBox(), nullptr) << "a run the editor ended is no failure";
    ASSERT_NE(m_mainWindow->playRun(), nullptr);

    // The editor's end ends the game and removes its copy.
    std::string second = ReadText(m_record / "pids");
    second = second.substr(second.find('\n') + 1);
    ASSERT_EQ(std::sscanf(second.c_str(), "%d %d", &shell, &game), 2);
    m_mainWindow.reset();
    EXPECT_TRUE(HasEnded(shell));
    EXPECT_TRUE(HasEnded(game));
    EXPECT_EQ(runFolders(), 0u);
    restart();
}

platform::Point InCell(level::CellIndex cell) {
    const platform::Point origin = drawing::kScreenGrid.cellOrigin(cell);
    return {origin.x + 10, origin.y + 10};
}

TEST_F(Playing, TheGameGetsThePointedCellAndTheProjectFileBesideItsCopy) {
    // Each run records {row} {column} and the project file beside the copy, "none" without one.
    const std::string command = "printf '%s\\n' {row} {column} > '" + (m_record / "cell").string() +
                                "'; cat \"$(dirname {level})/pelkar.toml\" > '" +
                                (m_record / "project").string() + "' 2>/dev/null || echo none > '" +
                                (m_record / "project").string() + "'";
    m_mainWindow->setPlayCommand(command);
    const struct {
        const char* what;
        std::optional<platform::Point> pointer;
        const char* cell;
    } pointers[] = {{"on cell 0", InCell(0), "1\n1\n"},
                    {"on row 3, column 5", InCell(2 * 24 + 4), "3\n5\n"},
                    {"off the grid, over the palette", platform::Point{20, 500}, "\n\n"},
                    {"outside the window", std::nullopt, "\n\n"}};
    for (const auto& pointer : pointers) {
        SCOPED_TRACE(pointer.what);
        m_application->setPointerReader([&] { return pointer.pointer; });
        key(Key::F5);
        ASSERT_TRUE(waitForRunEnd());
        EXPECT_EQ(ReadText(m_record / "cell"), pointer.cell);
        EXPECT_EQ(ReadText(m_record / "project"), "none\n");
    }
    m_application->setPointerReader({});

    // The level folder's project file for a level with no file; the one beside the level's file
    // for a level loaded from elsewhere.
    WriteText(m_folder / "pelkar.toml", "# the level folder's\n");
    key(Key::F5);
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(ReadText(m_record / "project"), "# the level folder's\n");
    std::filesystem::create_directory(m_folder / "other");
    WriteText(m_folder / "other" / "pelkar.toml", "# the other folder's\n");
    writeLevel("other/a.pkr", level::LevelGrid());
    restart([&](app::MainWindow& form) {
        form.setPlayCommand(command);
        form.loadAtStart(m_folder / "other" / "a.pkr");
    });
    ASSERT_EQ(m_mainWindow->levelFile(), std::optional(m_folder / "other" / "a.pkr")) << boxText();
    key(Key::F5);
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(ReadText(m_record / "project"), "# the other folder's\n");
    EXPECT_EQ(m_application->messageBox(), nullptr) << boxText();
    EXPECT_EQ(runFolders(), 0u);
}

TEST_F(Playing, ShiftF5EndsTheGameAndWhatItStartedEvenIgnoringTermination) {
    // Nothing runs: nothing happens.
    key(Key::F5, static_cast<platform::Modifiers>(platform::Modifier::Shift));
    EXPECT_EQ(m_mainWindow->playRun(), nullptr);
    EXPECT_EQ(m_application->messageBox(), nullptr);
    m_mainWindow->setPlayCommand("trap '' TERM; sleep 60 & echo $$ $! >> '" +
                                 (m_record / "pids").string() + "'; wait; wait");
    key(Key::F5);
    ASSERT_TRUE(waitFor([&] { return !ReadText(m_record / "pids").empty(); }));
    pid_t shell = 0;
    pid_t game = 0;
    ASSERT_EQ(std::sscanf(ReadText(m_record / "pids").c_str(), "%d %d", &shell, &game), 2);
    key(Key::F5, static_cast<platform::Modifiers>(platform::Modifier::Shift));
    EXPECT_EQ(m_mainWindow->playRun(), nullptr);
    EXPECT_TRUE(HasEnded(shell));
    EXPECT_TRUE(HasEnded(game)) << "what the game started still runs";
    EXPECT_EQ(runFolders(), 0u);
    settle();
    EXPECT_EQ(m_application->messageBox(), nullptr) << "a game the user ended is no failure";
    // Nothing new started.
    EXPECT_EQ(ReadText(m_record / "pids").find('\n'), ReadText(m_record / "pids").size() - 1);
}

std::vector<pid_t> PidsIn(const std::string& text) {
    std::vector<pid_t> pids;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         start = end + 1, end = text.find('\n', start))
        pids.push_back(static_cast<pid_t>(std::stoi(text.substr(start, end - start))));
    return pids;
}

// Kills the process of that number if it is still one of the test's games (the sleep or a shell,
// not a later process that took the number).
void KillIfAGame(pid_t process) {
    const std::string command = ReadText("/proc/" + std::to_string(process) + "/cmdline");
    if (command == std::string("sleep\0"
                               "1000\0",
                               11) ||
        command.starts_with(std::string("sh\0", 3)))
        ::kill(process, SIGKILL);
}

// Runs `step` (an F5 or the editor's end) with a guard: if it has not returned after 20 seconds,
// the editor waited on the game, which is told as a failure, and the processes the games wrote
// into `pids` are killed so that the step returns and the test can go on.
void WithoutWaitingOnTheGame(const char* step, const std::filesystem::path& pids,
                             const std::function<void()>& run) {
    std::mutex mutex;
    std::condition_variable done;
    bool returned = false;
    std::thread guard([&] {
        std::unique_lock lock(mutex);
        if (!done.wait_for(lock, std::chrono::seconds(20), [&] { return returned; })) {
            ADD_FAILURE() << step << " waited on the game";
            for (const pid_t pid : PidsIn(ReadText(pids)))
                KillIfAGame(pid);
        }
    });
    run();
    {
        const std::lock_guard lock(mutex);
        returned = true;
    }
    done.notify_all();
    guard.join();
}

// Games that leave processes behind, each writing the numbers of its processes into a file. F5
// again, and then the editor's end, return without waiting on them and leave none running: also
// none that left the game's process group, and none that holds the editor's pipe. Once the
// editor waited for ever on a daemon's standard error, and a process outside the group outlived
// both.
TEST_F(Playing, F5AgainAndTheEditorsEndLeaveNoProcessOfTheGameAndDoNotWaitOnIt) {
    const std::filesystem::path pids = m_record / "pids";
    const std::string record = "echo $$ >> '" + pids.string() + "'";
    // Waits until the file holds `lines` lines, so that nothing is ended before it is written.
    const auto until = [&](int lines) {
        return "while [ $(wc -l < '" + pids.string() + "') -lt " + std::to_string(lines) +
               " ]; do sleep 0.01; done";
    };
    const struct {
        const char* name;
        std::string command; // its first run writes `processes` lines, the second as many more
        int processes;
    } rows[] = {
        {"a daemon that keeps standard error and the game ends",
         record + "; setsid sh -c \"" + record + "; exec sleep 1000\" & " + until(2), 2},
        {"a daemon that keeps standard error and the game runs on",
         record + "; setsid sh -c \"" + record + "; exec sleep 1000\" & sleep 1000", 2},
        {"a game that ignores SIGTERM", "trap '' TERM; " + record + "; sleep 1000; sleep 1000", 1},
        {"a daemon that ignores SIGTERM",
         record + "; setsid sh -c \"trap '' TERM; " + record + "; sleep 1000; sleep 1000\" & " +
             until(2),
         2},
        {"a grandchild that leaves the group",
         record + "; sh -c \"setsid sleep 1000 2>/dev/null & echo \\$! >> '" + pids.string() +
             "'; wait\" & wait",
         2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(pids);
        WriteText(pids, "");
        m_mainWindow->setPlayCommand(row.command);
        key(Key::F5);
        ASSERT_TRUE(waitFor([&] { return PidsIn(ReadText(pids)).size() == row.processes * 1u; }));
        WithoutWaitingOnTheGame("F5 again", pids, [&] { key(Key::F5); });
        ASSERT_TRUE(waitFor([&] { return PidsIn(ReadText(pids)).size() == row.processes * 2u; }))
            << "the next F5 did not start the game";
        const std::vector<pid_t> all = PidsIn(ReadText(pids));
        for (int index = 0; index < row.processes; ++index)
            EXPECT_TRUE(HasEnded(all[index])) << "process " << index << " of the first run runs";
        WithoutWaitingOnTheGame("The editor's end", pids, [&] { m_mainWindow.reset(); });
        for (int index = row.processes; index < 2 * row.processes; ++index)
            EXPECT_TRUE(HasEnded(all[index]))
                << "process " << index - row.processes << " of the second run runs";
        EXPECT_EQ(runFolders(), 0u);
        for (const pid_t pid : all)
            KillIfAGame(pid); // what a fault left goes now
        restart();
    }
}

// A game the command starts in the background, or that a launcher starts and returns at once,
// is still the run's when the shell has ended: the run lasts, with its copy of the level, until
// the game ends, and then the shell's status is told. The editor once ended such a game as soon as
// the shell had ended.
class PlayingInTheBackground : public Playing {
protected:
    void SetUp() override {
        Playing::SetUp();
        // Writes its number, waits until the test lets it end, says so and ends with $1.
        WriteText(m_folder / "game.sh", "echo $$ >> '" + games().string() +
                                            "'\n"
                                            "while [ ! -e '" +
                                            go().string() +
                                            "' ]; do sleep 0.05; done\n"
                                            "echo \"the game ends with $1\" >&2\n"
                                            "exit $1\n");
    }
    std::filesystem::path games() const { return m_record / "games"; }
    std::filesystem::path go() const { return m_record / "go"; }
    std::filesystem::path shellFile() const { return m_record / "shell"; }
    // The command, after it has written the shell's number.
    std::string command(const std::string& rest) const {
        return "echo $$ > '" + shellFile().string() + "'; " + rest;
    }
    std::string game(const std::string& status) const {
        return "sh '" + (m_folder / "game.sh").string() + "' " + status;
    }
    // Starts the command; true once its game runs and its shell has ended.
    bool startUntilTheShellHasEnded(const std::string& rest) {
        std::filesystem::remove(games());
        std::filesystem::remove(shellFile());
        m_mainWindow->setPlayCommand(command(rest));
        key(Key::F5);
        return waitFor([&] {
            const std::string shell = ReadText(shellFile());
            return PidsIn(ReadText(games())).size() == 1 && !shell.empty() &&
                   HasEnded(std::stoi(shell));
        });
    }
    void expectTheRunLasts() {
        settle();
        const app::PlayRun* run = m_mainWindow->playRun();
        ASSERT_NE(run, nullptr) << "the run ended with its shell";
        EXPECT_FALSE(HasEnded(PidsIn(ReadText(games())).front())) << "the game was ended";
        EXPECT_TRUE(std::filesystem::exists(run->levelFile()));
        EXPECT_EQ(runFolders(), 1u);
        EXPECT_EQ(m_application->messageBox(), nullptr) << boxText();
    }
};

TEST_F(PlayingInTheBackground, TheRunLastsUntilTheGameEndsAndTellsTheShellsStatus) {
    const struct {
        const char* name;
        std::string rest;
        std::string box; // "" for none
    } rows[] = {
        {"in the background, the shell ending well", game("4") + " &", ""},
        {"in the background, the shell failing", game("0") + " & exit 3",
         "The play command ended with status 3.\nthe game ends with 0"},
        {"by a launcher that returns", "sh -c \"" + game("0") + " &\"; exit 2",
         "The play command ended with status 2.\nthe game ends with 0"},
        {"out of the command's process group", "setsid " + game("0") + " & exit 1",
         "The play command ended with status 1.\nthe game ends with 0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(go());
        ASSERT_TRUE(startUntilTheShellHasEnded(row.rest));
        expectTheRunLasts();
        const pid_t gamePid = PidsIn(ReadText(games())).front();
        WriteText(go(), "");
        ASSERT_TRUE(waitForRunEnd());
        EXPECT_EQ(boxText(), row.box.empty() ? "(no box)" : row.box);
        EXPECT_TRUE(HasEnded(gamePid));
        EXPECT_EQ(runFolders(), 0u);
        if (m_application->messageBox())
            key(Key::Enter);
        ASSERT_EQ(m_application->messageBox(), nullptr);
    }
}

TEST_F(PlayingInTheBackground, F5AgainShiftF5AndTheEditorsEndEndItWithoutWaiting) {
    const struct {
        const char* name;
        std::string rest;
        platform::Modifiers modifiers; // of F5
    } rows[] = {
        {"in the background, F5 again", game("0") + " &", 0},
        {"by a launcher that returns, Shift+F5", "sh -c \"" + game("0") + " &\"",
         static_cast<platform::Modifiers>(platform::Modifier::Shift)},
        {"out of the command's process group, F5 again", "setsid " + game("0") + " &", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(startUntilTheShellHasEnded(row.rest));
        expectTheRunLasts();
        const pid_t first = PidsIn(ReadText(games())).front();
        const bool again = row.modifiers == 0;
        WithoutWaitingOnTheGame("The key", games(), [&] { key(Key::F5, row.modifiers); });
        EXPECT_TRUE(HasEnded(first)) << "the game runs on";
        if (again) {
            ASSERT_TRUE(waitFor([&] { return PidsIn(ReadText(games())).size() == 2; }))
                << "F5 again did not start the game anew";
            EXPECT_NE(m_mainWindow->playRun(), nullptr);
        } else {
            EXPECT_EQ(m_mainWindow->playRun(), nullptr);
        }
        settle();
        EXPECT_EQ(m_application->messageBox(), nullptr) << "a run the user ended is no failure";
        // The editor's end ends the game the second run started.
        WithoutWaitingOnTheGame("The editor's end", games(), [&] { m_mainWindow.reset(); });
        for (const pid_t pid : PidsIn(ReadText(games())))
            EXPECT_TRUE(HasEnded(pid)) << "a game outlived the editor";
        EXPECT_EQ(runFolders(), 0u);
        for (const pid_t pid : PidsIn(ReadText(games())))
            KillIfAGame(pid); // what a fault left goes now
        restart();
    }
}

// Run folders an editor left when it was killed are removed at the next start: only those, not
// those of an editor that still runs, nor other folders.
TEST_F(Playing, TheNextStartRemovesTheRunFoldersOfEditorsThatAreGone) {
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string self = ReadText("/proc/self/stat");
    std::string selfStart = self.substr(self.rfind(')') + 2);
    for (int field = 0; field < 19; ++field)
        selfStart = selfStart.substr(selfStart.find(' ') + 1);
    selfStart = selfStart.substr(0, selfStart.find(' '));
    const struct {
        std::string name;
        bool removed;
    } rows[] = {
        {"pelkar-play-" + std::to_string(gone) + "-" + selfStart + "-0123456789ab", true},
        {"pelkar-play-" + std::to_string(::getpid()) + "-1-00112233aabb", true},
        {"pelkar-play-" + std::to_string(::getpid()) + "-" + selfStart + "-0123456789ab", false},
        {"pelkar-play-0123456789ab", false},
        {"pelkar-play-" + std::to_string(gone) + "-1-0123456789ab-mine", false},
        {"somebody-else-" + std::to_string(gone) + "-1-0123456789ab", false},
    };
    for (const auto& row : rows) {
        std::filesystem::create_directory(m_runs / row.name);
        WriteText(m_runs / row.name / "Untitled.pkr", "x");
    }
    restart();
    for (const auto& row : rows)
        EXPECT_EQ(std::filesystem::exists(m_runs / row.name), !row.removed) << row.name;
}

TEST_F(Playing, F5GoesWhereTheTileKeysGo) {
    // No command: a box that says how to set one.
    key(Key::F5);
    EXPECT_EQ(boxText(), platform::MessageBoxText(app::kNoPlayCommandMessage));
    // While a box is shown, F5 is the box's: nothing runs.
    m_mainWindow->setPlayCommand(recordCommand());
    key(Key::F5);
    EXPECT_EQ(m_mainWindow->playRun(), nullptr);
    key(Key::Enter);
    ASSERT_EQ(m_application->messageBox(), nullptr);
    // With the name field focused, F5 is the field's.
    click(centreOf(m_mainWindow->commandPanel().button(ui::Command::Save)));
    click(centreOf(m_mainWindow->filePanel().nameField()));
    key(Key::F5);
    EXPECT_EQ(m_mainWindow->playRun(), nullptr);
    // From the file list, it plays.
    click(centreOf(m_mainWindow->commandPanel().button(ui::Command::Load)));
    ASSERT_EQ(m_mainWindow->focusedControl(), &m_mainWindow->filePanel().files());
    key(Key::F5);
    EXPECT_NE(m_mainWindow->playRun(), nullptr);
    ASSERT_TRUE(waitForRunEnd());
}

TEST_F(Playing, ThePlayCommandComesFromTheProjectFileUnlessTheCommandLineGivesOne) {
    WriteText(m_folder / "pelkar.toml", "play = \"" + recordCommand() + "\"\n");
    restart();
    EXPECT_EQ(m_mainWindow->playCommand(), recordCommand());
    EXPECT_EQ(m_application->messageBox(), nullptr) << boxText();
    restart([](app::MainWindow& mainWindow) { mainWindow.setPlayCommand("the line's"); });
    EXPECT_EQ(m_mainWindow->playCommand(), "the line's");

    // A file that cannot be read: one box with its name, line and reason, then as without it.
    WriteText(m_folder / "pelkar.toml", "# the game\nplay = 5\n");
    restart();
    EXPECT_EQ(m_mainWindow->playCommand(), "");
    const std::string box = boxText();
    EXPECT_NE(box.find((m_folder / "pelkar.toml").string() + ":2: "), std::string::npos) << box;
    key(Key::Enter);
    EXPECT_EQ(m_application->messageBox(), nullptr);
    key(Key::F5);
    EXPECT_EQ(boxText(), platform::MessageBoxText(app::kNoPlayCommandMessage));
}

// A project file that quotes much in its message: the box holds 40 bytes of it and fits the
// screen (a box of kilobytes of key once drew outside the screen's pixels and ended the editor).
TEST_F(Playing, AProjectFileThatCannotBeReadGetsABoxThatFitsTheScreen) {
    const struct {
        const char* name;
        std::string text;
        std::string quoted;
    } cases[] = {
        {"unknown key of 3 KB", std::string(3000, 'k') + " = 1\n",
         "unknown key '" + std::string(40, 'k') + "\u2026'"},
        {"unknown key of 20 KB", std::string(20000, 'W') + " = 1\n",
         "unknown key '" + std::string(40, 'W') + "\u2026'"},
        {"tile name of 3 KB given twice",
         "[tiles]\n1 = \"" + std::string(3000, 'W') + "\"\n2 = \"" + std::string(3000, 'W') +
             "\"\n",
         "have the same name \"" + std::string(40, 'W') + "\u2026\""},
        {"key with escape codes", "\"\\u001b[2J\\n\" = 1\n", "unknown key '\\x1b[2J\\n'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(m_folder / "pelkar.toml", c.text);
        restart();
        const platform::MessageBox* box = m_application->messageBox();
        ASSERT_NE(box, nullptr);
        EXPECT_NE(box->text().find(c.quoted), std::string::npos) << box->text().substr(0, 200);
        EXPECT_LE(box->text().size(), 300u);
        EXPECT_GE(box->bounds().y, 0);
        EXPECT_LE(box->bounds().bottom(), platform::kPictureSize.height);
        key(Key::Enter);
        EXPECT_EQ(m_application->messageBox(), nullptr);
    }
}

// A game whose last line on standard error is long, or that writes many lines: the box that
// tells its end fits the screen, the line cut with "…".
TEST_F(Playing, AFailedGamesLongLastLineGetsABoxThatFitsTheScreen) {
    const struct {
        const char* name;
        std::string command;
    } rows[] = {
        {"a last line of 4 KB", "printf '%4096s\\n' '' | tr ' ' W >&2; exit 1"},
        {"a last line of 4 KB of words", "yes word | head -n 800 | tr '\\n' ' ' >&2; exit 1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_mainWindow->setPlayCommand(row.command);
        key(Key::F5);
        ASSERT_TRUE(waitForRunEnd());
        const platform::MessageBox* box = m_application->messageBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->lines().front(), "The play command ended with status 1.");
        EXPECT_GE(box->bounds().y, 0);
        EXPECT_LE(box->bounds().bottom(), platform::kPictureSize.height);
        EXPECT_TRUE(box->lines().back().ends_with("\u2026")) << box->lines().back();
        key(Key::Enter);
        ASSERT_EQ(m_application->messageBox(), nullptr);
    }
}

// How another program writes the level file.
enum class Write { RenamedIntoPlace, InPlace };

void WriteElsewhere(const std::filesystem::path& file, const level::LevelGrid& grid, Write how) {
    if (how == Write::InPlace) {
        WriteText(file, LevelBytes(grid));
        return;
    }
    const std::filesystem::path temporary = file.string() + ".new";
    WriteText(temporary, LevelBytes(grid));
    std::filesystem::rename(temporary, file);
}

TEST_F(Playing, ALevelFileWrittenElsewhereIsLoadedAgainAsOneStep) {
    for (const Write how : {Write::RenamedIntoPlace, Write::InPlace}) {
        SCOPED_TRACE(how == Write::InPlace ? "written in place" : "renamed into place");
        level::LevelGrid first;
        first.setCell(7, 2);
        writeLevel("a.pkr", first);
        load("a.pkr");
        ASSERT_TRUE(m_mainWindow->isWatchingLevelFile());
        const std::size_t steps = m_mainWindow->history().undoCount();
        level::LevelGrid second;
        second.setCell(8, 4);
        second.setCell(263, -7);
        WriteElsewhere(file("a.pkr"), second, how);
        ASSERT_TRUE(waitFor([&] { return m_mainWindow->levelGrid() == second; }));
        EXPECT_EQ(m_mainWindow->history().undoCount(), steps + 1);
        const platform::Point origin = drawing::kScreenGrid.cellOrigin(8);
        EXPECT_EQ(screen().pixel(origin.x + 5, origin.y + 5),
                  m_mainWindow->pictures().find("typ4").pixels().pixel(5, 5));
        key(Key::Z, static_cast<platform::Modifiers>(platform::Modifier::Control));
        EXPECT_EQ(m_mainWindow->levelGrid(), first);
        key(Key::Y, static_cast<platform::Modifiers>(platform::Modifier::Control));
        EXPECT_EQ(m_mainWindow->levelGrid(), second);
        // Written again with the cells it holds: no step.
        WriteElsewhere(file("a.pkr"), second, how);
        settle();
        EXPECT_EQ(m_mainWindow->history().undoCount(), steps + 1);
    }
}

TEST_F(Playing, ChangesInTheEditorAndItsOwnSavesAreKept) {
    level::LevelGrid first;
    first.setCell(7, 2);
    writeLevel("a.pkr", first);
    load("a.pkr");
    paint(9, 1);
    level::LevelGrid painted = m_mainWindow->levelGrid();
    level::LevelGrid elsewhere;
    elsewhere.setCell(100, 3);
    WriteElsewhere(file("a.pkr"), elsewhere, Write::RenamedIntoPlace);
    settle();
    EXPECT_EQ(m_mainWindow->levelGrid(), painted) << "the unsaved change was lost";

    // Saved: the file holds the editor's cells, which its own write does not change again.
    click(centreOf(m_mainWindow->commandPanel().button(ui::Command::Save)));
    m_mainWindow->filePanel().nameField().setText("a.pkr");
    click(centreOf(m_mainWindow->filePanel().nameField()));
    key(Key::Enter);
    const std::size_t steps = m_mainWindow->history().undoCount();
    settle();
    EXPECT_EQ(m_mainWindow->levelGrid(), painted);
    EXPECT_EQ(m_mainWindow->history().undoCount(), steps);
    // Since the save the editor holds no change: a write elsewhere comes in again.
    WriteElsewhere(file("a.pkr"), elsewhere, Write::InPlace);
    EXPECT_TRUE(waitFor([&] { return m_mainWindow->levelGrid() == elsewhere; }));
}

// Each way the level file goes away and comes back with other cells: removed (as git's checkout
// and stash remove it before they write it again), renamed away, its folder removed, its folder
// renamed away and back.
struct Away {
    const char* name;
    std::function<void(const std::filesystem::path& folder)> away;
    std::function<void(const std::filesystem::path& folder, const level::LevelGrid& cells)> back;
};

const Away kAways[] = {
    {"removed", [](const auto& folder) { std::filesystem::remove(folder / "a.pkr"); },
     [](const auto& folder, const auto& cells) {
         WriteElsewhere(folder / "a.pkr", cells, Write::InPlace);
     }},
    {"renamed away",
     [](const auto& folder) { std::filesystem::rename(folder / "a.pkr", folder / "b.pkr"); },
     [](const auto& folder, const auto& cells) {
         WriteElsewhere(folder / "b.pkr", cells, Write::InPlace);
         std::filesystem::rename(folder / "b.pkr", folder / "a.pkr");
     }},
    {"folder removed", [](const auto& folder) { std::filesystem::remove_all(folder); },
     [](const auto& folder, const auto& cells) {
         std::filesystem::create_directory(folder);
         WriteElsewhere(folder / "a.pkr", cells, Write::RenamedIntoPlace);
     }},
    {"folder renamed away and back",
     [](const auto& folder) { std::filesystem::rename(folder, folder.string() + "-away"); },
     [](const auto& folder, const auto& cells) {
         WriteElsewhere(folder.string() + "-away/a.pkr", cells, Write::InPlace);
         std::filesystem::rename(folder.string() + "-away", folder);
     }},
};

TEST_F(Playing, AFileThatGoesAwayIsWatchedByItsNameAndTakenAgainWhenItComesBack) {
    for (const Away& way : kAways) {
        SCOPED_TRACE(way.name);
        const std::filesystem::path folder = file("sub");
        std::filesystem::create_directory(folder);
        level::LevelGrid first;
        first.setCell(3, 4);
        writeLevel("sub/a.pkr", first);
        restart([&](app::MainWindow& mainWindow) { mainWindow.loadAtStart(folder / "a.pkr"); });
        ASSERT_EQ(m_mainWindow->levelGrid(), first);
        const std::size_t steps = m_mainWindow->history().undoCount();
        way.away(folder);
        settle();
        EXPECT_TRUE(m_mainWindow->isWatchingLevelFile());
        EXPECT_EQ(m_mainWindow->levelGrid(), first);
        level::LevelGrid later;
        later.setCell(1, 1);
        later.setCell(262, 3);
        way.back(folder, later);
        ASSERT_TRUE(waitFor([&] { return m_mainWindow->levelGrid() == later; }));
        EXPECT_EQ(m_mainWindow->history().undoCount(), steps + 1);
        std::filesystem::remove_all(folder);
    }
}

} // namespace
