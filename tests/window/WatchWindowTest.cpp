// The watched level file replaced by other programs while the editor shows it, in a real window:
// git's checkout, stash and reset, a remove and a copy, a rename over it, its folder renamed away
// and back, each shown and each undone by one Ctrl+Z; and hostile replacements (a huge sparse
// file, a pipe, a folder, a device) that the editor reads as a load would, going on drawing.
#include "WindowFixture.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <string>
#include <thread>

namespace window_test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool UnderWine() {
    return !std::string_view(EDITOR_LAUNCHER).empty();
}

// A level of its own for each number: two cells painted where no other number paints them.
ExpectedEditor NumberedLevel(int number) {
    ExpectedEditor level(ASSETS_FOLDER);
    level.paint(number * 13, number % 4 + 1);
    level.paint(263 - number * 11, (number + 1) % 4 + 1);
    return level;
}

class WatchedLevelReplaced : public EditorWindowTest {
protected:
    void prepareLaunch(LaunchOptions& options) override {
        std::filesystem::create_directory(programFile("project"));
        for (int number = 1; number <= 6; ++number)
            writeWholeFile(programFile("level" + std::to_string(number) + ".pkr"),
                           NumberedLevel(number).levelFile());
        // A repository whose level was level 1 and is level 2 now.
        run("cd project && git init -q && cp ../level1.pkr A.pkr && git add A.pkr &&"
            " git commit -qm one && cp ../level2.pkr A.pkr && git commit -qam two");
        options.arguments.push_back(programFile("project/A.pkr").string());
    }

    // Runs shell commands in the program folder, as a user beside the editor would.
    void run(const std::string& commands) {
        LaunchOptions shell;
        shell.arguments = {"/bin/sh", "-c", commands};
        shell.workingFolder = programFolder;
        shell.environment = {
            {"GIT_CONFIG_NOSYSTEM", "1"},       {"GIT_CONFIG_GLOBAL", "/dev/null"},
            {"GIT_AUTHOR_NAME", "Designer"},    {"GIT_AUTHOR_EMAIL", "designer@example.com"},
            {"GIT_COMMITTER_NAME", "Designer"}, {"GIT_COMMITTER_EMAIL", "designer@example.com"}};
        const CommandResult result = runCommand(shell);
        if (result.status != 0)
            throw std::runtime_error(commands + " failed: " + result.errors);
    }
};

struct Replacement {
    const char* name;
    const char* commands;
    int shows; // the level the file holds afterwards
};

// In this order, each from the level the one before left.
const Replacement kReplacements[] = {
    {"git checkout", "cd project && git checkout -q HEAD~1 -- A.pkr", 1},
    {"git stash", "cd project && git stash -q", 2},
    {"git stash pop", "cd project && git stash pop -q", 1},
    {"rm then cp", "rm project/A.pkr && cp level3.pkr project/A.pkr", 3},
    {"mv over", "cp level4.pkr project/next.pkr && mv project/next.pkr project/A.pkr", 4},
    {"folder renamed and back", "mv project away && cp level5.pkr away/A.pkr && mv away project",
     5},
    {"git reset --hard", "cd project && git reset -q --hard", 2},
};

TEST_P(WatchedLevelReplaced, EachReplacementShowsAndOneCtrlZUndoesIt) {
    int shown = 2;
    ASSERT_TRUE(waitForPicture(NumberedLevel(shown).screen()));
    for (const Replacement& replacement : kReplacements) {
        SCOPED_TRACE(replacement.name);
        run(replacement.commands);
        const Clock::time_point replaced = Clock::now();
        ASSERT_TRUE(waitForPicture(NumberedLevel(replacement.shows).screen()))
            << "the new cells are not shown";
        // How long it took, screenshots included: for a look, not a check.
        std::printf("%s: shown within %lld ms\n", replacement.name,
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               Clock::now() - replaced)
                                               .count()));
        pressKeys("ctrl+z");
        ASSERT_TRUE(waitForPicture(NumberedLevel(shown).screen())) << "Ctrl+Z did not undo it";
        // Redone, the editor holds the file's cells again: no unsaved change.
        pressKeys("ctrl+y");
        ASSERT_TRUE(waitForPicture(NumberedLevel(replacement.shows).screen()));
        shown = replacement.shows;
    }

    // With a change in the editor, a checkout leaves the screen as it is.
    ExpectedEditor changed = NumberedLevel(shown);
    changed.paint(100, 3);
    click(layout::paletteButton(3));
    click(layout::cellClickPoint(100));
    ASSERT_TRUE(waitForPicture(changed.screen()));
    run("cd project && git checkout -q HEAD~1 -- A.pkr");
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(waitForPicture(changed.screen())) << "the unsaved change did not stay";
}

// Waits for an open of the file `name` in `folder` by any process, from the moment it is made.
class OpenWatch {
public:
    OpenWatch(const std::filesystem::path& folder, const std::string& name)
        : m_notifications(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), m_name(name) {
        if (m_notifications < 0 ||
            ::inotify_add_watch(m_notifications, folder.c_str(), IN_OPEN) < 0)
            throw std::runtime_error("cannot watch " + folder.string());
    }
    ~OpenWatch() { ::close(m_notifications); }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool waitForOpen(std::chrono::seconds patience) {
        const Clock::time_point deadline = Clock::now() + patience;
        alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
        while (Clock::now() < deadline) {
            pollfd source{m_notifications, POLLIN, 0};
            if (::poll(&source, 1, 100) <= 0)
                continue;
            const ssize_t count = ::read(m_notifications, buffer, sizeof buffer);
            for (ssize_t offset = 0; offset < count;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->len > 0 && m_name == event->name)
                    return true;
            }
        }
        return false;
    }

private:
    int m_notifications;
    std::string m_name;
};

struct HostileReplacement {
    const char* name;
    const char* prepare; // run before the editor is watched for the open
    const char* replace; // puts it in the level's place
    const char* openedFolder;
    const char* openedName; // the editor opening this file shows that it read the replacement
};

// Each first removes what the one before left in the level's place.
const HostileReplacement kHostileReplacements[] = {
    {"link to a 64 GB sparse file", "truncate -s 64G project/huge", "ln -s huge project/A.pkr",
     "project", "huge"},
    {"1 GB file", "truncate -s 1G project/big", "mv project/big project/A.pkr", "project", "A.pkr"},
    {"pipe", "mkfifo project/pipe", "mv project/pipe project/A.pkr", "project", "A.pkr"},
    {"folder", "mkdir project/folder", "mv project/folder project/A.pkr", "project", "A.pkr"},
    {"link to /dev/zero", "true", "ln -s /dev/zero project/A.pkr", "/dev", "zero"},
};

class HostileLevelReplacement : public WatchedLevelReplaced {
protected:
    void prepareLaunch(LaunchOptions& options) override {
        // An empty level: whatever a reload takes from a replacement, the screen shows the same.
        std::filesystem::create_directory(programFile("project"));
        writeWholeFile(programFile("project/A.pkr"), ExpectedEditor(assetsFolder).levelFile());
        options.arguments.push_back(programFile("project/A.pkr").string());
    }
};

TEST_P(HostileLevelReplacement, TheEditorReadsItAsALoadWouldAndGoesOnDrawing) {
    if (UnderWine())
        GTEST_SKIP() << "pipes, devices and sparse files are this system's";
    ExpectedEditor expected(assetsFolder);
    ASSERT_TRUE(waitForPicture(expected.screen()));
    int cell = 0;
    for (const HostileReplacement& replacement : kHostileReplacements) {
        SCOPED_TRACE(replacement.name);
        run(replacement.prepare);
        std::filesystem::path folder = replacement.openedFolder;
        if (folder.is_relative())
            folder = programFolder / folder;
        OpenWatch opens(folder, replacement.openedName);
        run(std::string("rm -rf project/A.pkr && ") + replacement.replace);
        ASSERT_TRUE(opens.waitForOpen(20s)) << "the editor never read the replacement";
        // Reading it, the editor neither ends nor stops drawing presses.
        cell += 17;
        const int type = cell % 4 + 1;
        expected.paint(cell, type);
        click(layout::paletteButton(type));
        click(layout::cellClickPoint(cell));
        ASSERT_TRUE(waitForPicture(expected.screen())) << "the press was not drawn";
        ASSERT_TRUE(editor->running());
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, WatchedLevelReplaced,
                         testing::Values(ScreenMode{800, 600, 16}, ScreenMode{1024, 768, 24}),
                         screenModeName);
INSTANTIATE_TEST_SUITE_P(Screens, HostileLevelReplacement,
                         testing::Values(ScreenMode{1024, 768, 24}), screenModeName);

} // namespace
} // namespace window_test
