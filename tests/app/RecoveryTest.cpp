// The editor's recovery without a window: when copies are written (the schedule, and a burst of
// changes reaching the disk as few writes), when they go, which left copy a start takes, and the
// version a save would replace.
#include "app/Recovery.h"

#include "level/FileSystem.h"
#include "level/LevelFile.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace app {
namespace {

using Clock = WriteSchedule::Clock;
using namespace std::chrono_literals;

TEST(WriteSchedule, TheFirstChangeGoesAtOnceLaterOnesASecondAfterTheLastWrite) {
    const Clock::time_point start = Clock::now();
    struct Step {
        const char* what;
        std::function<void(WriteSchedule&)> action;
        std::optional<Clock::time_point> due;
    };
    // The rows act on one schedule in order, so each row sees the state the earlier ones left.
    // Traced: the first change is due at once (`Clock::time_point::min()`). After a write at
    // `start`, changes are due at start+1s, and further changes do not push that later. A drop
    // clears the pending change but not the last write time, so the next change is again due at
    // start+1s. After a write at start+5s, a change is due at start+6s.
    const std::vector<Step> steps{
        {"nothing yet", [](WriteSchedule&) {}, std::nullopt},
        {"a first change", [](WriteSchedule& schedule) { schedule.changed(); },
         Clock::time_point::min()},
        {"written", [&](WriteSchedule& schedule) { schedule.written(start); }, std::nullopt},
        {"a change right after", [](WriteSchedule& schedule) { schedule.changed(); }, start + 1s},
        {"more changes", [](WriteSchedule& schedule) { schedule.changed(); }, start + 1s},
        {"dropped", [](WriteSchedule& schedule) { schedule.dropped(); }, std::nullopt},
        {"a change again", [](WriteSchedule& schedule) { schedule.changed(); }, start + 1s},
        {"written late", [&](WriteSchedule& schedule) { schedule.written(start + 5s); },
         std::nullopt},
        {"a change after", [](WriteSchedule& schedule) { schedule.changed(); }, start + 6s},
    };
    WriteSchedule schedule;
    for (const Step& step : steps) {
        step.action(schedule);
        // A `nullopt` due time must agree with `isPending()` being false, so both are checked on
        // every row.
        EXPECT_EQ(schedule.due(), step.due) << step.what;
        EXPECT_EQ(schedule.isPending(), step.due.has_value()) << step.what;
    }
}

// Counts the copies put in place.
struct CountingFileSystem : level::FileSystem {
    // Atomic because renames may be counted on the writer's thread while the test reads the count.
    std::atomic<int> renames{0};
    // Counts each rename, then forwards it unchanged, so the copies are written exactly as without
    // the count.
    int rename(const char* from, const char* to) override {
        ++renames;
        return level::FileSystem::rename(from, to);
    }
};

// Each test grid differs from the empty grid in a single cell, which is enough to make the level
// differ from the settled one.
level::LevelGrid GridWith(level::CellIndex cell, level::TileType type) {
    level::LevelGrid grid;
    grid.setCell(cell, type);
    return grid;
}

level::RecoveryCopy ReadCopy(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    // Reads the whole file, up to its end, as raw bytes before decoding, so a short or damaged
    // copy reaches `DecodeRecoveryCopy` as it is.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), {});
    return level::DecodeRecoveryCopy(bytes);
}

TEST(RecoveryWriter, ABurstOfChangesReachesTheDiskAsAtMostOneWriteASecond) {
    testsupport::TemporaryFolder folder;
    CountingFileSystem counting;
    const std::filesystem::path path = folder.path() / "editor-1-1.recovery";
    RecoveryWriter writer(
        path, [](const std::string&) {}, counting);
    const Clock::time_point start = Clock::now();
    // Each press paints a different cell with type 1 to 4 (press % 4 + 1) and stamps `writtenAt`
    // with the press number, so the newest copy carries 199.
    for (int press = 0; press < 200; ++press)
        writer.keep(level::UnsavedCopy(GridWith(press, 1 + press % 4), "", "MyLev.pkr", press));
    // The burst's own duration is measured before `flush()`, so the bound grows only with the time
    // the keeps took. For example, a 1.4 s burst gives 1.4s / 1s = 1, allowing at most 3 renames.
    const Clock::duration took = Clock::now() - start;
    writer.flush();
    // The first change at once, the newest a second later: two writes, one more for each second
    // the burst itself took on a busy machine.
    EXPECT_LE(counting.renames.load(), 2 + static_cast<int>(took / 1s));
    EXPECT_EQ(ReadCopy(path).writtenAt, 199) << "the newest copy is not the one on disk";

    // None to keep: removed at once; finish() removes it too, and ends the thread.
    writer.keep(std::nullopt);
    writer.flush();
    EXPECT_FALSE(std::filesystem::exists(path));
    writer.keep(level::UnsavedCopy(GridWith(3, 3), "", "MyLev.pkr", 1));
    writer.flush();
    EXPECT_TRUE(std::filesystem::exists(path));
    // After `finish()`, no further keep is made in this test.
    writer.finish();
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Only the paths are compared, so the assertions can check which copies exist without decoding
// them.
std::vector<std::filesystem::path> Copies(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    for (const level::StoredRecoveryCopy& stored : level::ListRecoveryCopies(folder))
        found.push_back(stored.path);
    return found;
}

TEST(Recovery, ACopyIsKeptWhileTheLevelDiffersFromTheSettledOne) {
    testsupport::TemporaryFolder folder;
    // The state folder lies two levels under a fresh temporary folder, so none of it exists before
    // the `Recovery` is made, yet no problem is expected.
    const std::filesystem::path state = folder.path() / "state" / "pelkar-editor";
    {
        Recovery recovery(state, {});
        EXPECT_FALSE(recovery.takeProblem().has_value());
        // An empty grid equals the settled level of a new run, so nothing is written.
        recovery.observe(level::LevelGrid(), "MyLev.pkr", std::nullopt);
        recovery.flush();
        EXPECT_TRUE(Copies(state).empty()) << "an unchanged level was kept";

        const level::LevelGrid painted = GridWith(7, 2);
        recovery.observe(painted, "Mine.pkr", std::filesystem::path("/levels/a.pkr"));
        recovery.flush();
        ASSERT_EQ(Copies(state).size(), 1u);
        const level::RecoveryCopy copy = ReadCopy(recovery.copyPath());
        EXPECT_EQ(copy.cells(), painted);
        EXPECT_EQ(copy.nameField, "Mine.pkr");
        EXPECT_EQ(copy.levelFile, "/levels/a.pkr");
        EXPECT_TRUE(recovery.holdsChanges());

        // A save (or New, or Load) settles these cells: the copy goes.
        recovery.settle(painted);
        recovery.observe(painted, "Mine.pkr", std::filesystem::path("/levels/a.pkr"));
        recovery.flush();
        EXPECT_TRUE(Copies(state).empty());
        EXPECT_FALSE(recovery.holdsChanges());

        // Differing from the settled cells again brings a copy back, even with no level file.
        recovery.observe(GridWith(8, 1), "Mine.pkr", std::nullopt);
        recovery.flush();
        EXPECT_EQ(Copies(state).size(), 1u);
        // Not ended by the user: the copy stays, its lock is free.
    }
    ASSERT_EQ(level::ListRecoveryCopies(state).size(), 1u);
    EXPECT_FALSE(level::ListRecoveryCopies(state)[0].editorRunning);

    // The next run finds it, and takes it once its own copy is on disk.
    Recovery next(state, {});
    const std::optional<level::StoredRecoveryCopy> left = next.findLeftCopy();
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(left->copy->cells(), GridWith(8, 1));
    // The left copy is taken before this run's own copy is flushed. After the flush, only this
    // run's copy is listed.
    next.take(*left);
    next.observe(GridWith(8, 1), "Mine.pkr", std::nullopt);
    next.flush();
    EXPECT_EQ(Copies(state), std::vector<std::filesystem::path>{next.copyPath()});
    // Ended by the user: nothing is left, no lock either.
    next.end();
    EXPECT_TRUE(std::filesystem::is_empty(state));
}

TEST(Recovery, AStartLeavesRunningEditorsCopiesAndDropsThoseTheDiskHolds) {
    testsupport::TemporaryFolder folder;
    const std::filesystem::path state = folder.path() / "pelkar-editor";
    const std::filesystem::path levelFile = folder.path() / "saved.pkr";
    level::SaveLevel(levelFile.string(), GridWith(1, 1));

    // This `Recovery` stays alive past `starting`'s construction, so its copy is held by a running
    // editor and must survive.
    Recovery running(state, {});
    running.observe(GridWith(2, 2), "MyLev.pkr", std::nullopt);
    running.flush();
    {
        // Killed right after a save: its copy holds what the file holds.
        Recovery saved(state, {});
        // The observed cells equal what `SaveLevel` wrote to `levelFile`, so the copy this
        // `Recovery` leaves on destruction adds nothing the disk lacks. The next start drops it.
        saved.observe(GridWith(1, 1), "saved.pkr", levelFile);
        saved.flush();
    }
    EXPECT_EQ(Copies(state).size(), 2u);
    Recovery starting(state, {});
    EXPECT_FALSE(starting.findLeftCopy().has_value());
    EXPECT_EQ(Copies(state), std::vector<std::filesystem::path>{running.copyPath()});
}

TEST(Recovery, AFolderThatCannotBeMadeIsToldOnce) {
    testsupport::TemporaryFolder folder;
    // A regular file where a folder is needed makes the state path impossible to create.
    std::ofstream(folder.path() / "file") << "x";
    int wakes = 0;
    Recovery recovery(folder.path() / "file" / "pelkar-editor", [&] { ++wakes; });
    const std::optional<std::string> problem = recovery.takeProblem();
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("cannot be written"), std::string::npos) << *problem;
    recovery.observe(GridWith(1, 1), "MyLev.pkr", std::nullopt);
    recovery.flush();
    // The problem is taken once; later flushes do not report it again, and no left copy is found
    // under an unusable folder.
    EXPECT_FALSE(recovery.takeProblem().has_value());
    EXPECT_FALSE(recovery.findLeftCopy().has_value());
    recovery.end();
}

TEST(Recovery, ASaveOverAnotherProgramsVersionKeepsIt) {
    testsupport::TemporaryFolder folder;
    const std::filesystem::path state = folder.path() / "pelkar-editor";
    const std::filesystem::path levelFile = folder.path() / "shared.pkr";
    const level::LevelGrid loaded = GridWith(1, 1);
    const level::LevelGrid editors = GridWith(2, 2);
    Recovery recovery(state, {});

    // The disk holds what was loaded, or already what is saved: nothing to keep.
    level::SaveLevel(levelFile.string(), loaded);
    // A version is kept only when the file differs from both the loaded grid and the one about to
    // be saved. Here it equals the loaded grid, then the saved one, and at the next line the file
    // is missing: none of these return a message.
    EXPECT_FALSE(recovery.keepVersionBeforeSave(levelFile, loaded, editors).has_value());
    level::SaveLevel(levelFile.string(), editors);
    EXPECT_FALSE(recovery.keepVersionBeforeSave(levelFile, loaded, editors).has_value());
    EXPECT_FALSE(recovery.keepVersionBeforeSave(folder.path() / "gone.pkr", loaded, editors));

    const std::string theirs = "not even a level";
    // Bytes that are not a level are kept raw, as `ReplacedBySave` content, not as decoded cells.
    std::ofstream(levelFile, std::ios::binary) << theirs;
    const std::optional<std::string> told =
        recovery.keepVersionBeforeSave(levelFile, loaded, editors);
    ASSERT_TRUE(told.has_value());
    EXPECT_NE(told->find("pelkar-level recover"), std::string::npos) << *told;
    const std::vector<level::StoredRecoveryCopy> copies = level::ListRecoveryCopies(state);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].copy->kind, level::RecoveryKind::ReplacedBySave);
    EXPECT_EQ(std::string(copies[0].copy->content.begin(), copies[0].copy->content.end()), theirs);
    // Not an editor's copy: a start does not open it.
    EXPECT_FALSE(recovery.findLeftCopy().has_value());
    recovery.end();
}

TEST(Recovery, TheBoxSaysWhatCameBackFromWhenAndHowToGoBack) {
    const level::RecoveryCopy copy =
        level::UnsavedCopy(GridWith(1, 1), "/levels/Castle.pkr", "Castle.pkr", 0);
    // The count passed in appears in the text, so 3 yields "3 cells".
    const std::string message = RecoveredMessage(copy, 3);
    EXPECT_NE(message.find("Castle.pkr"), std::string::npos) << message;
    EXPECT_NE(message.find(level::LocalTimeText(0)), std::string::npos) << message;
    EXPECT_NE(message.find("3 cells"), std::string::npos) << message;
    EXPECT_NE(message.find("Ctrl+Z"), std::string::npos) << message;
}

} // namespace
} // namespace app
