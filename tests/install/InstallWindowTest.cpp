// The editor as installed: the copy that `cmake --install` puts into a staging folder, the copy
// that the Debian package puts into /usr, and a level named on the command line, each started in a
// real window under Xvfb and checked from screenshots and from the files it writes.
#include "WindowFixture.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

namespace window_test {
namespace {

using namespace std::chrono_literals;
using layout::Command;

namespace fs = std::filesystem;

// Returning an AssertionResult lets EXPECT_TRUE print which file failed and how many bytes it
// held; the file must match the expected level text byte for byte.
testing::AssertionResult holdsLevel(const fs::path& file, const std::string& expected) {
    if (!fs::exists(file))
        return testing::AssertionFailure() << file << " was not written";
    const std::string written = readWholeFile(file);
    if (written != expected)
        return testing::AssertionFailure()
               << file << " does not hold the expected level (" << written.size() << " bytes)";
    return testing::AssertionSuccess();
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    // The error_code overload makes a missing folder give an empty set instead of throwing.
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.insert(entry.path().filename().string());
    return names;
}

// Throws when the command ends with a non-zero status, with the command line, the status and both
// outputs in the message, so a failed install or package step stops the test with its reason.
CommandResult mustRun(std::vector<std::string> arguments, std::chrono::seconds timeout = 120s,
                      fs::path workingFolder = {}) {
    LaunchOptions options;
    options.arguments = std::move(arguments);
    options.workingFolder = std::move(workingFolder);
    CommandResult result = runCommand(options, timeout);
    if (result.status != 0) {
        std::string line;
        for (const std::string& argument : options.arguments)
            line += argument + " ";
        throw std::runtime_error(line + "ended with status " + std::to_string(result.status) +
                                 ": " + result.output + result.errors);
    }
    return result;
}

// The editor started in some way, driven through its file panel.
class LaunchedEditor : public EditorWindowTest {
protected:
    // The home sits beside the program folder, under the same parent.
    fs::path home() const { return programFolder.parent_path() / "home"; }

    // A fresh home with no data folder yet; XDG_DATA_HOME unset.
    void useFreshHome(LaunchOptions& options) {
        // create_directories leaves a home that already exists as it is.
        fs::create_directories(home());
        options.environment["HOME"] = home().string();
        options.environment["XDG_DATA_HOME"] = std::nullopt;
    }

    // Picks the palette type, then clicks the cell, and makes the same change in the expected
    // model so that its screen and level file stay in step with the editor.
    void paint(int cell, int type, ExpectedEditor& expected) {
        click(layout::paletteButton(type));
        click(layout::cellClickPoint(cell));
        expected.paint(cell, type);
    }

    testing::AssertionResult openFilePanel(Command command) {
        click(layout::commandButton(command));
        Rectangle list = onScreen(layout::fileList);
        // The panel counts as open once more than half of the list's pixels have the list colour,
        // e.g. more than 10000 of a 200 by 100 list.
        return waitForScreen([list](const RgbImage& shot) {
            if (shot.count(list, layout::fileListColour) > list.width * list.height / 2)
                return testing::AssertionSuccess();
            return testing::AssertionFailure() << "the file panel's list is not showing";
        });
    }

    // Save with Enter in the name field as it stands, then wait for the panel to close.
    testing::AssertionResult saveFromNameField(const ExpectedEditor& expected) {
        // The failure from opening is returned as is, so the caller's message says why.
        if (testing::AssertionResult opened = openFilePanel(Command::Save); !opened)
            return opened;
        click(layout::nameField());
        // Enter saves under the name the field already holds; the later checks expect it to be
        // MyLev.pkr.
        pressKeys("Return");
        // The panel has closed when the screen matches the expected editor view again.
        return waitForPicture(expected.screen());
    }

    // Paints, saves as MyLev.pkr, starts afresh and loads the one listed file back: the level
    // folder must hold the level and list it.
    void saveListAndLoadBack(const fs::path& levelFolder) {
        ExpectedEditor expected(assetsFolder);
        paint(40, 2, expected);
        paint(200, 4, expected);
        // Waiting for both paints first means the saved file is compared only after the editor has
        // taken both clicks.
        ASSERT_TRUE(waitForPicture(expected.screen()));
        ASSERT_TRUE(saveFromNameField(expected)) << "the file panel did not close";
        EXPECT_TRUE(holdsLevel(levelFolder / "MyLev.pkr", expected.levelFile()));

        // A copy taken before New clears the model, so the loaded level can be compared with what
        // was saved.
        const ExpectedEditor saved = expected;
        click(layout::commandButton(Command::New));
        expected.clear();
        ASSERT_TRUE(waitForPicture(expected.screen()));
        ASSERT_TRUE(openFilePanel(Command::Load));
        // The level folder should hold only MyLev.pkr, so the first entry is the one to load.
        doubleClick(layout::listEntry(0));
        EXPECT_TRUE(waitForPicture(saved.screen())) << "MyLev.pkr was not listed and loaded";
        EXPECT_EQ(namesIn(workingFolder), std::set<std::string>{})
            << "the editor wrote into the folder it was started in";
    }
};

// `cmake --install` into a staging folder, the editor started from there.
class InstalledEditor : public LaunchedEditor {
protected:
    fs::path stage() const { return programFolder.parent_path() / "stage"; }

    void prepareLaunch(LaunchOptions& options) override {
        // Each launch installs the build into stage/usr; mustRun stops the test before the editor
        // starts if the install fails.
        mustRun({CMAKE_COMMAND, "--install", BUILD_FOLDER, "--prefix", (stage() / "usr").string()});
        options.arguments = {(stage() / "usr/bin/pelkar-editor").string()};
        useFreshHome(options);
    }
};

TEST_P(InstalledEditor, KeepsLevelsInTheUsersDataFolder) {
    // With a fresh home and XDG_DATA_HOME unset, the installed copy must use this folder under the
    // home.
    const fs::path levels = home() / ".local/share/pelkar-editor/levels";
    saveListAndLoadBack(levels);
    EXPECT_EQ(namesIn(levels), std::set<std::string>{"MyLev.pkr"});
    EXPECT_FALSE(fs::exists(stage() / "usr/bin/MyLev.pkr")) << "saved beside the program";
}

// The build's own executable (copied alone into a folder, as the other window tests do).
class BuiltEditor : public LaunchedEditor {
protected:
    // Only the home changes; the program path and arguments stay as the fixture sets them.
    void prepareLaunch(LaunchOptions& options) override { useFreshHome(options); }
};

TEST_P(BuiltEditor, KeepsLevelsBesideItselfWhateverTheHome) {
    // For the built copy, the level folder is the program folder itself.
    saveListAndLoadBack(programFolder);
    EXPECT_EQ(namesIn(home()), std::set<std::string>{}) << "wrote into the home folder";
}

INSTANTIATE_TEST_SUITE_P(Screens, InstalledEditor, testing::Values(ScreenMode{800, 600, 24}),
                         screenModeName);
INSTANTIATE_TEST_SUITE_P(Screens, BuiltEditor, testing::Values(ScreenMode{800, 600, 24}),
                         screenModeName);

// `pelkar-editor levels/start.pkr`, a path relative to the folder it is started in.
class StartedWithFile : public LaunchedEditor {
protected:
    // The argument at 867 is relative, so it only reaches this file if the editor resolves it
    // against the folder it was started in.
    fs::path startFile() const { return workingFolder / "levels" / "start.pkr"; }
    virtual std::string startFileContent() const = 0;

    // The file is written before the editor starts, so it is there when the editor reads its
    // command line.
    void prepareLaunch(LaunchOptions& options) override {
        fs::create_directories(startFile().parent_path());
        writeWholeFile(startFile(), startFileContent());
        options.arguments.push_back("levels/start.pkr");
    }

    // Static, so it uses ASSETS_FOLDER rather than the member assetsFolder; it paints the four
    // corner cells (0, 23, 240, 263) and cell 131 in the middle.
    static ExpectedEditor startLevel() {
        ExpectedEditor level(ASSETS_FOLDER);
        for (auto [cell, type] : {std::pair{0, 1}, {23, 2}, {131, 3}, {263, 4}, {240, 1}})
            level.paint(cell, type);
        return level;
    }
};

class StartedWithLevel : public StartedWithFile {
protected:
    std::string startFileContent() const override { return startLevel().levelFile(); }
};

TEST_P(StartedWithLevel, ShowsItFromTheStartAndSavesItBackWhereItCameFrom) {
    ExpectedEditor expected = startLevel();
    ASSERT_TRUE(waitForPicture(expected.screen())) << "the named level is not on the screen";
    paint(100, 2, expected);
    ASSERT_TRUE(waitForPicture(expected.screen())) << "the press did not paint";
    ASSERT_TRUE(saveFromNameField(expected)) << "the file panel did not close";
    EXPECT_TRUE(holdsLevel(startFile(), expected.levelFile()));
    // The levels folder holds only start.pkr: the save went over the named file rather than to a
    // new name.
    EXPECT_EQ(namesIn(workingFolder / "levels"), std::set<std::string>{"start.pkr"});
    EXPECT_FALSE(fs::exists(programFile("start.pkr"))) << "saved into the program's folder";
}

class StartedWithShortFile : public StartedWithFile {
protected:
    std::string startFileContent() const override {
        // The first 1055 bytes, so the file ends before a full level and loading it fails.
        return startLevel().levelFile().substr(0, 1055);
    }
};

TEST_P(StartedWithShortFile, ShowsTheErrorInTheMessageBox) {
    // The rectangle is given in 800 by 600 coordinates and mapped by onScreen onto the shot.
    Rectangle middle = onScreen({250, 200, 300, 140});
    EXPECT_TRUE(waitForScreen([middle](const RgbImage& shot) {
        const int caption = shot.count(middle, {0, 0, 128});
        const int face = shot.count(middle, {192, 192, 192});
        // The message box is taken to be shown when more than 500 pixels have the caption colour
        // and more than 5000 the face colour.
        if (caption > 500 && face > 5000)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "no message box in the middle of the screen";
    }));
    // Showing the error must not end the editor.
    EXPECT_TRUE(editor->running());
}

// Two modes, one of them 16-bit, so the named level is checked at more than one depth and size.
INSTANTIATE_TEST_SUITE_P(Screens, StartedWithLevel,
                         testing::Values(ScreenMode{800, 600, 16}, ScreenMode{1024, 768, 24}),
                         screenModeName);
INSTANTIATE_TEST_SUITE_P(Screens, StartedWithShortFile, testing::Values(ScreenMode{800, 600, 24}),
                         screenModeName);

// The Debian package, installed on this machine with apt-get, the editor started as the menu
// starts it, then the package removed. Needs root; leaves an installed copy alone.
constexpr char kDesktopFile[] = "/usr/share/applications/pelkar-editor.desktop";

bool packageInstalled() {
    LaunchOptions options;
    options.arguments = {"dpkg-query", "-W", "-f=${Status}", "pelkar-editor"};
    // True only when the status reads "install ok installed"; any other status or a failed query
    // gives false.
    return runCommand(options).output.find("install ok installed") != std::string::npos;
}

// The menu's command: the Exec line of the installed .desktop file, its %f left out.
std::vector<std::string> menuCommand() {
    // Only the first Exec line is used; it is split on whitespace and %f dropped, and a file with
    // no Exec line throws.
    std::ifstream desktop(kDesktopFile);
    std::string line;
    while (std::getline(desktop, line)) {
        if (!line.starts_with("Exec="))
            continue;
        std::istringstream words(line.substr(5));
        std::vector<std::string> command;
        for (std::string word; words >> word;)
            if (word != "%f")
                command.push_back(word);
        return command;
    }
    throw std::runtime_error(std::string("no Exec line in ") + kDesktopFile);
}

class DebianPackage : public LaunchedEditor {
protected:
    void SetUp() override {
        // The cheap checks run first, so a skipped test builds no package.
        if (!PELKAR_PACKAGE_TESTED)
            GTEST_SKIP() << "the package is built and installed from the Release build";
        if (::geteuid() != 0)
            GTEST_SKIP() << "not root: the package test installs into /usr with apt-get";
        // Skipping here keeps a copy already installed from being removed by TearDown.
        if (packageInstalled())
            GTEST_SKIP() << "pelkar-editor is already installed here; the test leaves it alone";
        // cpack, run with the build's configuration, writes its packages into the temporary
        // folder; building may take up to ten minutes.
        mustRun({CPACK_COMMAND, "--config", std::string(BUILD_FOLDER) + "/CPackConfig.cmake", "-B",
                 packages.path().string()},
                600s);
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(packages.path()))
            if (entry.path().extension() == ".deb")
                found.push_back("./" + entry.path().filename().string());
        // Exactly one .deb must come out, named with the build's version and amd64.
        ASSERT_EQ(found.size(), 1u) << "cpack made no single .deb";
        EXPECT_EQ(found.front(), "./pelkar-editor_" PELKAR_VERSION "_amd64.deb");
        // Set before apt-get runs, so that if the install fails partway TearDown still removes
        // whatever packageInstalled then reports.
        installedByUs = true;
        // The "./" prefix makes apt-get read a local file, in the package folder given as the
        // working folder; the lock timeout waits up to 300 s for another dpkg run to finish.
        mustRun({"apt-get", "install", "-y", "-q", "-o", "DPkg::Lock::Timeout=300",
                 "--no-install-recommends", found.front()},
                600s, packages.path());
        // The list of installed paths is kept now, because it must be checked after the package
        // has been removed.
        files = mustRun({"dpkg-query", "-L", "pelkar-editor"}).output;
        // The editor is launched only after the package is installed.
        LaunchedEditor::SetUp();
    }

    void TearDown() override {
        // The editor is stopped before the package is removed; the test body may already have
        // removed it, hence the check.
        LaunchedEditor::TearDown();
        if (installedByUs && packageInstalled()) {
            LaunchOptions options;
            options.arguments = {"dpkg", "-r", "pelkar-editor"};
            runCommand(options, 300s);
        }
    }

    void prepareLaunch(LaunchOptions& options) override {
        options.arguments = menuCommand();
        useFreshHome(options);
    }

    TemporaryFolder packages;
    bool installedByUs = false;
    std::string files; // every path the package installed
};

TEST_P(DebianPackage, InstallsStartsFromTheMenuAndIsRemovedCleanly) {
    // The menu starts the program by its bare name, found on the PATH.
    EXPECT_EQ(menuCommand(), std::vector<std::string>{"pelkar-editor"});
    // The running process's /proc exe link shows that the packaged binary, not the build's, was
    // started.
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(editor->id()) + "/exe"),
              "/usr/bin/pelkar-editor");
    ExpectedEditor expected(assetsFolder);
    paint(7, 3, expected);
    ASSERT_TRUE(waitForPicture(expected.screen())) << "the press did not paint";
    ASSERT_TRUE(saveFromNameField(expected));
    const fs::path saved = home() / ".local/share/pelkar-editor/levels/MyLev.pkr";
    EXPECT_TRUE(holdsLevel(saved, expected.levelFile()));
    click(layout::commandButton(Command::Exit));
    // Exit must end the editor within 20 s with status 0 before the package is removed.
    EXPECT_EQ(editor->waitForExit(20s), std::optional<int>(0));

    EXPECT_NO_THROW(mustRun({"dpkg", "-r", "pelkar-editor"}, 300s));
    EXPECT_FALSE(packageInstalled());
    std::istringstream paths(files);
    for (std::string path; std::getline(paths, path);) {
        std::error_code error;
        // Directories are skipped, since folders such as /usr/bin are shared with other packages
        // and stay.
        if (!fs::is_directory(path, error)) {
            EXPECT_FALSE(fs::exists(path, error)) << path << " is still there";
        }
    }
    // The saved level lies in the user's home, outside the package's files, so removal must leave
    // it.
    EXPECT_TRUE(fs::exists(saved)) << "removing the package took the user's level";
}

INSTANTIATE_TEST_SUITE_P(Screens, DebianPackage, testing::Values(ScreenMode{800, 600, 24}),
                         screenModeName);

} // namespace
} // namespace window_test
