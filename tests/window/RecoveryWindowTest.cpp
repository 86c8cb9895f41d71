// Unsaved work in a real window: the editor killed (SIGKILL, a SIGSEGV, its X server gone) or
// ended by the system (SIGTERM) comes back with the cells it held, as an unsaved change of their
// file; the user's own ends (Exit, New, a save) leave no copy; two editors, damaged copies, a state
// folder that cannot be written; a save over a file another program changed keeps that version for
// `pelkar-level recover`. Each test keeps its copies in a state folder of its own (XDG_STATE_HOME).
#include "RecoveryWindow.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>

namespace window_test {
namespace {

using namespace std::chrono_literals;
using layout::Command;

enum class Ending { Kill, Segfault, ServerGone };

class KilledEditor : public RecoveryWindowTest {
protected:
    void bringsTheCellsBack(Ending ending);
};

void KilledEditor::bringsTheCellsBack(Ending ending) {
    ExpectedEditor expected(assetsFolder);
    paint(0, 1);
    expected.paint(0, 1);
    ASSERT_TRUE(waitForPicture(expected.screen()));
    saveAs("one.pkr");
    ASSERT_TRUE(waitForPicture(expected.screen()));
    const ExpectedEditor saved = expected;
    paint(30, 2);
    paint(0, 3);
    paint(263, 4);
    expected.paint(30, 2);
    expected.paint(0, 3);
    expected.paint(263, 4);
    ASSERT_TRUE(waitForPicture(expected.screen()));
    ASSERT_TRUE(waitForCopyHolding(expected.levelFile()));

    switch (ending) {
    case Ending::Kill:
        editor->kill();
        break;
    case Ending::Segfault: {
        ASSERT_EQ(::kill(editor->id(), SIGSEGV), 0);
        // AddressSanitizer's handler reports the signal and aborts (abort_on_error).
        const std::optional<int> status = editor->waitForExit(60s);
        ASSERT_TRUE(status == 128 + SIGSEGV || status == 128 + SIGABRT)
            << "the editor did not end by the signal: " << status.value_or(-1);
        break;
    }
    case Ending::ServerGone:
        killServer();
        ASSERT_TRUE(editor->waitForExit(60s).has_value()) << "the editor outlived its display";
        ASSERT_NO_FATAL_FAILURE(startServerAgain());
        break;
    }
    ASSERT_NO_FATAL_FAILURE(startEditorAgain());
    ASSERT_TRUE(waitForBox()) << "no box tells of the recovered cells";
    pressKeys("Return");
    ASSERT_TRUE(waitForPicture(expected.screen())) << "the recovered cells are not shown";
    EXPECT_TRUE(readWholeFile(programFile("one.pkr")) == saved.levelFile())
        << "the level file changed";

    pressKeys("ctrl+z");
    ASSERT_TRUE(waitForPicture(saved.screen())) << "Ctrl+Z did not give the file's cells";
    pressKeys("ctrl+y");
    ASSERT_TRUE(waitForPicture(expected.screen()));
    // The name field holds the file's name as before: Enter in it saves there.
    click(layout::commandButton(Command::Save));
    click(layout::nameField());
    pressKeys("Return");
    ASSERT_TRUE(waitForPicture(expected.screen()));
    ASSERT_TRUE(waitFor([&] { return fileHolds(programFile("one.pkr"), expected.levelFile()); }))
        << "Save did not write the recovered cells";
    ASSERT_TRUE(waitFor([&] { return copyFiles().empty(); })) << "the copy outlived the save";

    editor->kill();
    ASSERT_NO_FATAL_FAILURE(startEditorAgain());
    EXPECT_TRUE(waitForPicture(ExpectedEditor(assetsFolder).screen()))
        << "a start after a save shows a box or cells";
    EXPECT_TRUE(lockFilesOfGoneEditors().empty());
}

TEST_P(KilledEditor, BySigkillBringsTheCellsBackAsAnUnsavedChangeOfTheirFile) {
    bringsTheCellsBack(Ending::Kill);
}

TEST_P(KilledEditor, BySigsegvBringsTheCellsBackAsAnUnsavedChangeOfTheirFile) {
    bringsTheCellsBack(Ending::Segfault);
}

TEST_P(KilledEditor, WithItsXServerBringsTheCellsBackAsAnUnsavedChangeOfTheirFile) {
    bringsTheCellsBack(Ending::ServerGone);
}

using RecoveryWindow = RecoveryWindowTest;

TEST_P(RecoveryWindow, ExitNewAndASaveLeaveNoCopyTheSystemsEndKeepsIt) {
    ExpectedEditor empty(assetsFolder);
    ExpectedEditor expected(assetsFolder);
    paint(5, 2);
    expected.paint(5, 2);
    ASSERT_TRUE(waitForCopyHolding(expected.levelFile()));
    click(layout::commandButton(Command::Exit));
    ASSERT_EQ(editor->waitForExit(30s), 0);
    EXPECT_TRUE(copyFiles().empty()) << "Exit left a copy";
    EXPECT_TRUE(std::filesystem::is_empty(recoveryFolder())) << "Exit left its lock";
    ASSERT_NO_FATAL_FAILURE(startEditorAgain());
    ASSERT_TRUE(waitForPicture(empty.screen())) << "a start after Exit shows a box or cells";

    // The system ending the editor (SIGTERM, as a logout or a service stop does) is no choice
    // of the user's: the cells come back at the next start. (Closing the window is the
    // desktop tests' Ways/ClosingTheWindow.)
    paint(6, 3);
    expected = empty;
    expected.paint(6, 3);
    ASSERT_TRUE(waitForCopyHolding(expected.levelFile()));
    editor->stop(30s);
    EXPECT_EQ(copyFiles().size(), 1u) << "SIGTERM took the copy";
    ASSERT_NO_FATAL_FAILURE(startEditorAgain());
    ASSERT_TRUE(waitForBox()) << "no box after SIGTERM";
    pressKeys("Return");
    ASSERT_TRUE(waitForPicture(expected.screen()));

    // New over changes: no copy.
    paint(7, 1);
    ASSERT_TRUE(waitFor([&] { return copyFiles().size() == 1; }));
    click(layout::commandButton(Command::New));
    ASSERT_TRUE(waitFor([&] { return copyFiles().empty(); })) << "New kept the copy";

    // A save, then a kill.
    paint(8, 4);
    ASSERT_TRUE(waitFor([&] { return copyFiles().size() == 1; }));
    saveAs("kept.pkr");
    expected = empty;
    expected.paint(8, 4);
    ASSERT_TRUE(waitFor([&] { return fileHolds(programFile("kept.pkr"), expected.levelFile()); }));
    editor->kill();
    ASSERT_NO_FATAL_FAILURE(startEditorAgain());
    EXPECT_TRUE(waitForPicture(empty.screen())) << "a start after a save and a kill shows a box";
    EXPECT_TRUE(copyFiles().empty());
}

TEST_P(RecoveryWindow, ACopyOfASecondEditorStillRunningIsNotTaken) {
    ExpectedEditor first(assetsFolder);
    paint(10, 1);
    first.paint(10, 1);
    ASSERT_TRUE(waitForCopyHolding(first.levelFile()));
    const std::vector<std::filesystem::path> firstCopy = copyFiles();

    ASSERT_NO_FATAL_FAILURE(startSecondEditor());
    // Its window is over the first one's: what shows is the second editor, empty, no box.
    ASSERT_TRUE(waitForPicture(ExpectedEditor(assetsFolder).screen()))
        << "the second editor took the first one's copy";
    EXPECT_TRUE(copyFiles() == firstCopy);
    ExpectedEditor second(assetsFolder);
    paint(20, 4);
    second.paint(20, 4);
    ASSERT_TRUE(waitForPicture(second.screen()));
    ASSERT_TRUE(waitForCopyHolding(second.levelFile()));
    ASSERT_TRUE(waitForCopyHolding(first.levelFile())) << "the first editor's copy is gone";

    // The first one ends by a kill: the next start takes its copy; the second one's stays.
    editor->kill();
    ASSERT_NO_FATAL_FAILURE(startEditorAgain());
    ASSERT_TRUE(waitForBox());
    pressKeys("Return");
    EXPECT_TRUE(waitForCopyHolding(second.levelFile()));
}

TEST_P(RecoveryWindow, DamagedAndCutCopiesAreIgnoredWithALineOnStandardError) {
    editor->kill();
    const level::RecoveryCopy copy = unsavedCopy({{3, 2}});
    const std::string whole = encoded(copy);
    std::string damaged = whole;
    damaged[damaged.size() / 2] ^= 0x20;
    std::filesystem::create_directories(recoveryFolder());
    writeWholeFile(recoveryFolder() / "editor-1-1.recovery", whole.substr(0, whole.size() - 9));
    writeWholeFile(recoveryFolder() / "editor-2-2.recovery", damaged);
    ASSERT_NO_FATAL_FAILURE(startEditorAgain());
    ExpectedEditor expected(assetsFolder);
    ASSERT_TRUE(waitForPicture(expected.screen())) << "a damaged copy was opened";
    paint(40, 1);
    expected.paint(40, 1);
    ASSERT_TRUE(waitForPicture(expected.screen())) << "the editor does not paint";
    const std::string errors = editorErrors();
    EXPECT_NE(errors.find("editor-1-1.recovery ignored: cut short"), std::string::npos) << errors;
    EXPECT_NE(errors.find("editor-2-2.recovery ignored: checksum"), std::string::npos) << errors;
}

class UnwritableStateFolder : public RecoveryWindowTest {
protected:
    void prepareLaunch(LaunchOptions& options) override {
        // A file where the folder would go: not even root can make the folder there.
        writeWholeFile(stateFolder().parent_path() / "not-a-folder", "");
        options.environment["XDG_STATE_HOME"] =
            (stateFolder().parent_path() / "not-a-folder").string();
    }
};

TEST_P(UnwritableStateFolder, TheEditorSaysSoOnceAndWorksOn) {
    ASSERT_TRUE(waitForBox()) << "no box says that nothing is kept";
    pressKeys("Return");
    ExpectedEditor expected(assetsFolder);
    ASSERT_TRUE(waitForPicture(expected.screen()));
    for (int cell = 0; cell < 6; ++cell) {
        paint(cell * 7, 1 + cell % 4);
        expected.paint(cell * 7, 1 + cell % 4);
    }
    std::this_thread::sleep_for(1500ms); // past the next write, which would fail again
    paint(100, 2);
    expected.paint(100, 2);
    EXPECT_TRUE(waitForPicture(expected.screen())) << "a second box, or the editor stopped";
    saveAs("there.pkr");
    EXPECT_TRUE(waitFor([&] { return fileHolds(programFile("there.pkr"), expected.levelFile()); }));
}

TEST_P(RecoveryWindow, ASaveOverAVersionAnotherProgramWroteKeepsThatVersion) {
    ExpectedEditor expected(assetsFolder);
    paint(0, 1);
    expected.paint(0, 1);
    ASSERT_TRUE(waitForPicture(expected.screen()));
    saveAs("shared.pkr");
    ASSERT_TRUE(waitForPicture(expected.screen()));
    paint(1, 2);
    expected.paint(1, 2);
    ASSERT_TRUE(waitForPicture(expected.screen()));

    // Another program's version, with a value the editor never paints; the editor holds
    // changes, so it keeps its cells.
    std::string theirs = ExpectedEditor(assetsFolder).levelFile();
    theirs[4 * 50] = 7;
    theirs[4 * 51 + 3] = static_cast<char>(0x80);
    writeWholeFile(programFile("shared.pkr"), theirs);
    ASSERT_TRUE(waitForPicture(expected.screen()));

    click(layout::commandButton(Command::Save));
    click(layout::nameField());
    pressKeys("Return");
    ASSERT_TRUE(waitForBox()) << "no box tells of the version kept";
    pressKeys("Return");
    ASSERT_TRUE(waitForPicture(expected.screen()));
    EXPECT_TRUE(fileHolds(programFile("shared.pkr"), expected.levelFile()));

    const CommandResult listed = recover({});
    ASSERT_EQ(listed.status, 0) << listed.errors;
    EXPECT_NE(listed.output.find("1\treplaced by a save\t" +
                                 std::filesystem::absolute(programFile("shared.pkr")).string()),
              std::string::npos)
        << listed.output;
    const std::filesystem::path restored = workingFolder.parent_path() / "restored.pkr";
    const CommandResult written = recover({"--restore", "1", "-o", restored.string()});
    ASSERT_EQ(written.status, 0) << written.errors;
    EXPECT_TRUE(readWholeFile(restored) == theirs) << "the restored version is not theirs";
    const CommandResult dropped = recover({"--drop", "1"});
    ASSERT_EQ(dropped.status, 0) << dropped.errors;
    EXPECT_NE(recover({}).output.find("No recovery copies"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Screens, KilledEditor, testing::Values(ScreenMode{1024, 768, 24}),
                         screenModeName);
INSTANTIATE_TEST_SUITE_P(Screens, RecoveryWindow, testing::Values(ScreenMode{1024, 768, 24}),
                         screenModeName);
INSTANTIATE_TEST_SUITE_P(Screens, UnwritableStateFolder, testing::Values(ScreenMode{1024, 768, 24}),
                         screenModeName);

} // namespace
} // namespace window_test
