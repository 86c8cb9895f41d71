// The editor killed while it plays a level. An editor in a child process starts the game with F5
// and is killed with SIGKILL at a random moment: before the game starts, while it starts, while
// it runs. The game ends with the editor, and the next editor's start removes the run folders
// the killed ones left; no game runs on and no folder is left.
//
// The number of kills is PELKAR_KILLS (20 unless set); the seed is printed and PELKAR_SEED
// replays the same moments.
#include "StressSupport.h"

#include "app/MainWindow.h"
#include "application/Application.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The longest delays before a kill, one drawn for each kill: the editor starts and plays within
// a few milliseconds, so that shorter ones land before and while the game starts.
constexpr int kLongestDelaysMicroseconds[] = {2000, 20000, 400000};

std::string ReadText(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

std::vector<pid_t> PidsIn(const std::string& text) {
    std::vector<pid_t> pids;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         start = end + 1, end = text.find('\n', start))
        pids.push_back(static_cast<pid_t>(std::stoi(text.substr(start, end - start))));
    return pids;
}

// Whether the game with that number still runs: a process of that number, no zombie, that is
// still the shell or the sleep it became (not a later process that took the number).
bool GameRuns(pid_t game) {
    const std::string process = "/proc/" + std::to_string(game);
    const std::string stat = ReadText(process + "/stat");
    if (stat.empty() || stat.find(") Z") != std::string::npos)
        return false;
    const std::string command = ReadText(process + "/cmdline");
    return command.starts_with("sleep") || command.starts_with("sh");
}

std::size_t FoldersIn(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// The editor in this process, over `folder`: it starts, plays with F5 when `play` and then runs
// until it is killed; otherwise it ends at once.
[[noreturn]] void RunEditor(const fs::path& folder, const std::string& command, bool play) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive the test
    {
        platform::Application application(app::kApplicationTitle);
        app::MainWindow mainWindow(application);
        mainWindow.setProgramFolder(folder / "");
        mainWindow.setPlayCommand(command);
        application.start(mainWindow);
        application.idlePass();
        if (play) {
            application.deliver(platform::KeyEvent{platform::Key::F5, 0});
            for (;;) {
                mainWindow.takeNews();
                application.idlePass();
                std::this_thread::sleep_for(1ms);
            }
        }
    }
    std::fflush(nullptr);
    ::_exit(0);
}

pid_t StartEditor(const fs::path& folder, const std::string& command, bool play) {
    std::fflush(nullptr);
    const pid_t editor = ::fork();
    if (editor == 0)
        RunEditor(folder, command, play);
    return editor;
}

TEST(KilledEditor, TheGameEndsWithItAndTheNextStartRemovesItsFolder) {
    const int kills = static_cast<int>(stress::EnvironmentNumber("PELKAR_KILLS").value_or(20));
    std::mt19937_64 random(stress::RunSeed("killed editor"));
    stress::ScratchFolder scratch("pelkar-killed-editor");
    const fs::path runs = scratch.path() / "runs";
    fs::create_directory(runs);
    setenv("TMPDIR", runs.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const fs::path pids = scratch.path() / "pids";
    const std::string command = "echo $$ >> '" + pids.string() + "'; exec sleep 1000";

    int gamesStarted = 0;
    int killsLeavingFolders = 0;
    for (int kill = 0; kill < kills && !HasFailure(); ++kill) {
        const std::size_t gamesBefore = PidsIn(ReadText(pids)).size();
        const pid_t editor = StartEditor(scratch.path(), command, true);
        ASSERT_GT(editor, 0);
        const int longest = kLongestDelaysMicroseconds[std::uniform_int_distribution<int>(
            0, std::size(kLongestDelaysMicroseconds) - 1)(random)];
        const int delay = std::uniform_int_distribution<int>(0, longest)(random);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        ::kill(editor, SIGKILL);
        int status = 0;
        ::waitpid(editor, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "kill " << kill << ": the editor ended by itself, status " << status;
        if (FoldersIn(runs) > 0)
            ++killsLeavingFolders; // its own, or those of an earlier kill it did not start to
                                   // remove
        const std::vector<pid_t> games = PidsIn(ReadText(pids));
        gamesStarted += static_cast<int>(games.size() - gamesBefore);
        // The game's end follows the editor's; the deadline only keeps a fault from hanging.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        for (const pid_t game : games) {
            while (GameRuns(game) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(1ms);
            EXPECT_FALSE(GameRuns(game))
                << "kill " << kill << " after " << delay << " us: game " << game << " runs on";
        }
    }
    const std::size_t foldersLeft = FoldersIn(runs);
    const pid_t next = StartEditor(scratch.path(), command, false);
    int status = 0;
    ::waitpid(next, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(FoldersIn(runs), 0u) << "the next start left run folders of killed editors";
    std::printf("%d kills, %d of them with the game started, %d with run folders left; %zu "
                "folders before the next start, %zu after it\n",
                kills, gamesStarted, killsLeavingFolders, foldersLeft, FoldersIn(runs));
    for (const pid_t game : PidsIn(ReadText(pids)))
        if (GameRuns(game))
            ::kill(game, SIGKILL);
}

} // namespace
