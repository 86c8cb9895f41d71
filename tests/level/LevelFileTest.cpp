/*
 * Tests saving and loading the fixed-size level file. A save writes each cell as four
 * little-endian bytes in cell order, and a load copies the file's bytes over an existing grid.
 * Save tests check that neighbouring files, permission bits, the owner and symbolic links are
 * kept. A table of odd inputs drives LoadLevel, SaveLevel and, for its load rows, ReadLevel. For
 * each row it compares the IoError code from ErrorCodeOf, the grid afterwards, a snapshot of the
 * folder taken before and after the call, and the count of open descriptors.
 */
#include "level/LevelFile.h"
#include "level/IoError.h"
#include "level/SaveFile.h"

#include "TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace level {
namespace {

using test::Bytes;
using test::ErrorCodeOf;
using test::TemporaryFolder;
namespace fs = std::filesystem;

// With the default size this is exactly what saving an empty grid writes.
Bytes Zeros(std::size_t size = kLevelFileSize) {
    return Bytes(size, 0);
}

// Kind, permission bits and (for regular files) content of everything in a folder, without
// opening anything that could block.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> snapshot;
    for (const std::string& name : test::Entries(folder)) {
        // lstat, not stat, so a link is described as a link and no pipe or device is ever opened;
        // an entry that cannot be examined is left out of the snapshot.
        struct stat status {};
        const std::string path = (folder / name).string();
        if (::lstat(path.c_str(), &status) != 0) {
            continue;
        }
        // File type and permission bits are kept as two separate numbers, so a save that changed
        // either one shows up in the comparison.
        std::string description =
            std::to_string(status.st_mode & S_IFMT) + " " + std::to_string(status.st_mode & 07777);
        // Only regular files are read, because reading a pipe could block the test.
        if (S_ISREG(status.st_mode)) {
            const Bytes content = test::ReadFile(path);
            description += " " + std::string(content.begin(), content.end());
        }
        snapshot[name] = description;
    }
    return snapshot;
}

// ---- exact bytes and round trips ----

class LevelFileTest : public testing::Test {
protected:
    TemporaryFolder folder;
    // Declared after folder, so the folder already exists when this path is built from it.
    const std::string path = folder / "level.pkr";
};

TEST_F(LevelFileTest, SavedRecordsAreLittleEndianInCellOrder) {
    SaveLevel(path, LevelGrid{});
    EXPECT_EQ(test::ReadFile(path), Zeros());

    // Each case sets one cell and gives where its four bytes land: the offset is the cell index
    // times four, e.g. cell 25 at byte 100 and cell 263, the last, at 1052, which makes the file
    // 1056 bytes.
    const struct {
        CellIndex cell;
        TileType value;
        std::size_t offset;
        Bytes bytes;
    } cases[] = {
        {25, 3, 100, {0x03, 0x00, 0x00, 0x00}},       {0, -1, 0, {0xFF, 0xFF, 0xFF, 0xFF}},
        {1, 0x01020304, 4, {0x04, 0x03, 0x02, 0x01}}, {24, INT_MIN, 96, {0x00, 0x00, 0x00, 0x80}},
        {263, 7, 1052, {0x07, 0x00, 0x00, 0x00}},
    };
    for (const auto& [cell, value, offset, bytes] : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << cell << " = " << value);
        LevelGrid grid;
        grid.setCell(cell, value);
        SaveLevel(path, grid);
        Bytes expected = Zeros();
        // The expected file is all zeros apart from the patched record, so a stray write anywhere
        // else fails the comparison.
        std::ranges::copy(bytes, expected.begin() + static_cast<std::ptrdiff_t>(offset));
        EXPECT_EQ(test::ReadFile(path), expected);

        // Loading into a grid that already holds other values shows that the load replaces every
        // cell instead of relying on a zeroed target.
        LevelGrid loaded = test::NumberedGrid();
        LoadLevel(path, loaded);
        EXPECT_EQ(loaded, grid);
    }
}

TEST_F(LevelFileTest, ValuesOutsideTheTileTypesSurviveSaveAndLoadCycles) {
    LevelGrid original;
    original.setCell(0, 7);
    original.setCell(1, -1);
    original.setCell(130, INT_MIN);
    original.setCell(200, INT_MAX);
    original.setCell(263, 4);
    LevelGrid grid = original;
    // Several cycles show that values outside the tile types, such as 7, -1 and the int limits,
    // are neither clamped nor changed by repeated saves.
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(testing::Message() << "cycle " << cycle);
        SaveLevel(path, grid);
        // Each cycle compares against the original grid, so a change that builds up over cycles
        // would fail.
        EXPECT_EQ(test::ReadFile(path), test::LevelBytes(original));
        grid = test::NumberedGrid();
        LoadLevel(path, grid);
        EXPECT_EQ(grid, original);
    }
}

TEST_F(LevelFileTest, BareNameResolvesAgainstTheCurrentFolder) {
    // Switches the working folder, so a name with no folder part resolves inside the temporary
    // folder.
    const test::CurrentFolder current(folder.path());
    const LevelGrid grid = test::NumberedGrid(-50);
    SaveLevel("MyLev.pkr", grid);
    EXPECT_EQ(test::ReadFile(folder / "MyLev.pkr"), test::LevelBytes(grid));
    LevelGrid loaded;
    LoadLevel("MyLev.pkr", loaded);
    EXPECT_EQ(loaded, grid);
}

TEST(SaveBesideOtherFilesTest, SaveTouchesNoFileButTheLevel) {
    TemporaryFolder folder;
    const std::string path = folder / "notes.pkr";
    // A first save creates the level, so the later save replaces an existing file instead of
    // creating one.
    SaveLevel(path, test::NumberedGrid(1));
    // The user's own hidden copy, names that look like temporary files of this save or of
    // earlier ones, and other programs' files, one of them still being written.
    const std::vector<std::string> others = {
        ".notes.pkr.backup",   ".notes.pkr.abc123",
        ".notes.pkr.tmp-4711", "notes.pkr~",
        ".notes.pkr.swp",      std::string(SaveFile::kTemporaryNamePrefix) + "a1B2c3",
        ".level.pkr.XXXXXX",   "notes.pkr.a1B2c3",
    };
    // Each decoy has content of a different length, so any swap or rewrite among them changes the
    // snapshot.
    for (std::size_t index = 0; index < others.size(); ++index) {
        test::WriteFile(folder / others[index], test::CountingBytes(7 + index));
    }
    fs::create_directory(folder / ".notes.pkr.folder");
    // Opened for appending and kept open across the save. If the save renamed or removed this
    // name, the second write would go to a file that no longer has it, and the name would not end
    // in "second half".
    std::ofstream beingWritten(folder / ".notes.pkr.tmp-4711", std::ios::binary | std::ios::app);
    beingWritten << "first half;";
    beingWritten.flush();
    // Taken after the first half was flushed, so the snapshot records the file as it stood while
    // still being written.
    const auto before = Snapshot(folder.path());

    const LevelGrid grid = test::NumberedGrid(2);
    SaveLevel(path, grid);
    beingWritten << "second half";
    beingWritten.close();

    auto after = Snapshot(folder.path());
    EXPECT_EQ(test::ReadFile(path), test::LevelBytes(grid));
    const Bytes written = test::ReadFile(folder / ".notes.pkr.tmp-4711");
    EXPECT_EQ(std::string(written.end() - 11, written.end()), "second half")
        << "the other program's file lost its name while it was being written";
    // Only the file still being written and the level itself may change; every other entry must
    // keep its kind, mode and content.
    after.erase(".notes.pkr.tmp-4711");
    auto expected = before;
    expected.erase(".notes.pkr.tmp-4711");
    expected.erase("notes.pkr");
    after.erase("notes.pkr");
    EXPECT_EQ(after, expected);
}

// ---- malformed and odd inputs ----

enum class Operation { Load, Save };

// The grid every case starts from: every cell differs and has its high byte set, so a record
// that only partly replaces a cell shows.
LevelGrid StartGrid() {
    // Cell n holds 0x7A000000 + n, e.g. cell 263 holds 0x7A000107.
    return test::NumberedGrid(0x7A000000);
}

// One row of the odd-input table; the load rows also drive the ReadLevel test further down.
struct OddInput {
    const char* name;
    Operation operation;
    // Sets up the folder and gives the file name to use; nullopt when this machine cannot.
    std::function<std::optional<std::string>(const TemporaryFolder&)> prepare;
    int code; // 0: succeeds
    // Called after the operation; StartGrid here means the call must leave the grid as it was.
    std::function<LevelGrid()> gridAfter;
    const char* writes = nullptr; // the file a successful save writes
};

// Writes the bytes under name and gives the full path; by default they form a complete level whose
// cell n holds 5000 + n.
std::string ValidLevel(const TemporaryFolder& folder, const std::string& name,
                       const Bytes& bytes = test::LevelBytes(test::NumberedGrid(5000))) {
    test::WriteFile(folder / name, bytes);
    return folder / name;
}

Bytes Truncated(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// Making a device node may need privileges, so a failed mknod skips the case instead of failing
// it.
std::optional<std::string> NullDevice(const TemporaryFolder& folder) {
    const std::string path = folder / "null.pkr";
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        return std::nullopt;
    }
    return path;
}

// A loop of symbolic links: x.pkr -> y.pkr -> x.pkr.
std::optional<std::string> LinkLoop(const TemporaryFolder& folder) {
    // Each link is created before its target exists; opening either name fails with ELOOP, which
    // maps to code 3.
    fs::create_symlink("y.pkr", folder / "x.pkr");
    fs::create_symlink("x.pkr", folder / "y.pkr");
    return folder / "x.pkr";
}

// The longest name a folder takes on the usual file systems, and one byte more.
const std::string kLongestName = std::string(251, 'n') + ".pkr";
// 251 letters plus ".pkr" make 255 bytes; this one is 256, one past that limit, and ENAMETOOLONG
// maps to code 3.
const std::string kTooLongName = std::string(252, 'n') + ".pkr";

const OddInput kOddInputs[] = {
    {"LongerFileLoadsItsFirst1056Bytes", Operation::Load,
     [](const TemporaryFolder& folder) {
         Bytes bytes = test::LevelBytes(test::NumberedGrid(5000));
         // 2000 bytes in all: the 1056-byte level followed by 944 counting bytes that the load
         // must ignore.
         const Bytes tail = test::CountingBytes(2000 - bytes.size());
         bytes.insert(bytes.end(), tail.begin(), tail.end());
         return ValidLevel(folder, "long.pkr", bytes);
     },
     0, [] { return test::NumberedGrid(5000); }},
    {"FileOneByteShortFillsLowBytesOfTheLastCell", Operation::Load,
     [](const TemporaryFolder& folder) {
         // 1055 bytes: 263 whole records and three bytes of the last one, so the load reports 100
         // after changing part of cell 263.
         return ValidLevel(folder, "short.pkr",
                           Truncated(test::LevelBytes(test::NumberedGrid(5000)), 1055));
     },
     100,
     [] {
         // Record 263 is 5263 = 8F 14 00 00; three of its bytes replace the low three bytes of
         // 0x7A000107, leaving its high byte 0x7A.
         LevelGrid grid = test::NumberedGrid(5000);
         grid.setCell(263, 0x7A00148F);
         return grid;
     }},
    {"FileEndingInsideTheSecondRecord", Operation::Load,
     [](const TemporaryFolder& folder) {
         // Six bytes: one whole record and the first two bytes of the second.
         return ValidLevel(folder, "six.pkr", {0xAA, 0xBB, 0xCC, 0xDD, 0x11, 0x22});
     },
     100,
     [] {
         LevelGrid grid = StartGrid();
         // AA BB CC DD read little-endian is 0xDDCCBBAA, which is above INT_MAX, so it is cast to
         // the signed cell type.
         grid.setCell(0, static_cast<TileType>(0xDDCCBBAAu));
         // 11 22 replace the low two bytes of cell 1's 0x7A000001, giving 0x7A002211.
         grid.setCell(1, 0x7A002211);
         return grid;
     }},
    {"EmptyFileChangesNothing", Operation::Load,
     [](const TemporaryFolder& folder) { return ValidLevel(folder, "empty.pkr", {}); }, 100,
     StartGrid},
    {"MissingFile", Operation::Load,
     [](const TemporaryFolder& folder) { return folder / "missing.pkr"; }, 2, StartGrid},
    {"ReadOnlyFileCannotBeLoaded", Operation::Load,
     [](const TemporaryFolder& folder) {
         // With the write bit removed the load is expected to fail with access denied (5) and
         // leave the grid unchanged.
         const std::string path = ValidLevel(folder, "readonly.pkr");
         ::chmod(path.c_str(), 0444);
         return path;
     },
     5, StartGrid},
    {"LoadFromAFolder", Operation::Load,
     [](const TemporaryFolder& folder) {
         // EISDIR maps to code 5, so a folder under the level's name is refused as access denied.
         fs::create_directory(folder / "x.pkr");
         return folder / "x.pkr";
     },
     5, StartGrid},
    {"LoadFromAPipeDoesNotBlock", Operation::Load,
     [](const TemporaryFolder& folder) {
         ::mkfifo((folder / "x.pkr").c_str(), 0666);
         // A pipe with no writer; the load must refuse it with code 5 instead of waiting for data.
         return folder / "x.pkr";
     },
     5, StartGrid},
    {"LoadFromADevice", Operation::Load, NullDevice, 5, StartGrid},
    {"LoadWithEmptyName", Operation::Load, [](const TemporaryFolder&) { return std::string(); }, 3,
     StartGrid},
    {"LoadFromAFileUsedAsAFolder", Operation::Load,
     [](const TemporaryFolder& folder) { return ValidLevel(folder, "x.pkr") + "/"; }, 3, StartGrid},
    {"SaveWithEmptyNameCreatesNothing", Operation::Save,
     [](const TemporaryFolder&) { return std::string(); }, 3, StartGrid},
    {"SaveWithoutExtensionUsesExactlyThatName", Operation::Save,
     [](const TemporaryFolder& folder) { return folder / "MyLevel"; }, 0, StartGrid, "MyLevel"},
    {"SaveOverALongerFileReplacesItWhole", Operation::Save,
     [](const TemporaryFolder& folder) {
         // After the save the file must be exactly the 1056-byte level, so a save that only
         // overwrote the start and left the 2000-byte tail would fail.
         return ValidLevel(folder, "long.pkr", test::CountingBytes(2000));
     },
     0, StartGrid, "long.pkr"},
    {"SaveOverReadOnlyFileLeavesItUnchanged", Operation::Save,
     [](const TemporaryFolder& folder) {
         // The save must refuse with 5 and leave the old bytes and mode; the snapshot comparison
         // checks both.
         const std::string path = ValidLevel(folder, "readonly.pkr");
         ::chmod(path.c_str(), 0444);
         return path;
     },
     5, StartGrid},
    {"SaveOverAFolder", Operation::Save,
     [](const TemporaryFolder& folder) {
         fs::create_directory(folder / "x.pkr");
         return folder / "x.pkr";
     },
     5, StartGrid},
    {"SaveOverAPipeDoesNotBlock", Operation::Save,
     [](const TemporaryFolder& folder) {
         ::mkfifo((folder / "x.pkr").c_str(), 0666);
         // The save must refuse the pipe with code 5 instead of waiting for a reader.
         return folder / "x.pkr";
     },
     5, StartGrid},
    {"SaveOverADevice", Operation::Save, NullDevice, 5, StartGrid},
    {"LoadFromALoopOfSymbolicLinks", Operation::Load, LinkLoop, 3, StartGrid},
    {"SaveOverALoopOfSymbolicLinks", Operation::Save, LinkLoop, 3, StartGrid},
    {"LoadTheLongestName", Operation::Load,
     [](const TemporaryFolder& folder) { return ValidLevel(folder, kLongestName); }, 0,
     [] { return test::NumberedGrid(5000); }},
    {"SaveOverTheLongestName", Operation::Save,
     [](const TemporaryFolder& folder) { return ValidLevel(folder, kLongestName); }, 0, StartGrid,
     kLongestName.c_str()},
    {"SaveUnderTheLongestNewName", Operation::Save,
     [](const TemporaryFolder& folder) { return folder / kLongestName; }, 0, StartGrid,
     kLongestName.c_str()},
    {"SaveUnderANameOneByteTooLong", Operation::Save,
     [](const TemporaryFolder& folder) { return folder / kTooLongName; }, 3, StartGrid},
    {"SaveIntoAMissingFolder", Operation::Save,
     [](const TemporaryFolder& folder) { return folder / "nowhere/x.pkr"; }, 2, StartGrid},
};

// Gives each parameter a readable name in gtest output instead of a dump of the struct's bytes.
void PrintTo(const OddInput& input, std::ostream* out) {
    *out << input.name;
}

class OddInputTest : public testing::TestWithParam<OddInput> {};

// Each case: the right error code, the right grid afterwards, nothing in the folder changed
// except the file a successful save writes, no temporary file left and nothing left open.
TEST_P(OddInputTest, GivesTheRightErrorAndLeavesTheRestAlone) {
    const OddInput& input = GetParam();
    TemporaryFolder folder;
    // Only a setup that cannot be made on this machine gives nullopt, and then the case is
    // skipped.
    const std::optional<std::string> name = input.prepare(folder);
    if (!name) {
        GTEST_SKIP() << "this machine cannot set up the case";
    }
    auto before = Snapshot(folder.path());
    // Counted before the call, so a descriptor left open on any success or error path shows as a
    // difference.
    const int descriptors = test::OpenDescriptorCount();

    LevelGrid grid = StartGrid();
    // ErrorCodeOf runs the call and gives the IoError code it threw, with 0 meaning it returned
    // normally.
    const int code = ErrorCodeOf([&] {
        if (input.operation == Operation::Load) {
            LoadLevel(*name, grid);
        } else {
            SaveLevel(*name, grid);
        }
    });

    EXPECT_EQ(code, input.code);
    EXPECT_EQ(grid, input.gridAfter());
    EXPECT_EQ(test::OpenDescriptorCount(), descriptors);
    auto after = Snapshot(folder.path());
    if (input.writes != nullptr) {
        // A successful save writes only this file, which must hold the grid's bytes; it is the one
        // entry allowed to differ between the snapshots.
        EXPECT_EQ(test::ReadFile(folder / input.writes), test::LevelBytes(grid));
        before.erase(input.writes);
        after.erase(input.writes);
    }
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(LevelFile, OddInputTest, testing::ValuesIn(kOddInputs),
                         [](const testing::TestParamInfo<OddInput>& info) {
                             // The table's name becomes the test name, so each name must be unique
                             // and a valid test identifier.
                             return std::string(info.param.name);
                         });

// A watched file read again after another program wrote it: each file a load takes gives the
// cells the load gives, each one it refuses is refused with the same code.
TEST(ReadLevelTest, TakesAndRefusesWhatALoadDoes) {
    // Reuses the load rows, so ReadLevel and LoadLevel are held to the same codes and cells.
    for (const OddInput& input : kOddInputs) {
        if (input.operation != Operation::Load) {
            continue;
        }
        SCOPED_TRACE(input.name);
        TemporaryFolder folder;
        const std::optional<std::string> name = input.prepare(folder);
        if (!name) {
            continue;
        }
        const int descriptors = test::OpenDescriptorCount();
        LevelGrid read = StartGrid();
        const int code = ErrorCodeOf([&] { read = ReadLevel(*name); });
        EXPECT_EQ(code, input.code);
        // A refused read gives no grid, so cells are compared only when the read succeeded.
        if (code == 0) {
            EXPECT_EQ(read, input.gridAfter());
        }
        EXPECT_EQ(test::OpenDescriptorCount(), descriptors);
    }
}

// Only the level's bytes are read, and the file is not opened for writing (a watch of the file
// would hear of a write).
TEST(ReadLevelTest, AHugeSparseFileGivesItsFirst1056BytesAndIsNotWritten) {
    TemporaryFolder folder;
    const std::string path = folder / "huge.pkr";
    test::WriteFile(path, test::LevelBytes(test::NumberedGrid(5000)));
    // 64 shifted left by 30 is 68,719,476,736 bytes; the extension is a hole, so only the first
    // 1056 bytes hold the level.
    if (::truncate(path.c_str(), off_t{64} << 30) != 0) {
        GTEST_SKIP() << "no 64 GB file on this file system";
    }
    // Non-blocking, so the read below returns at once if no close event was queued.
    const int notifications = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(notifications, 0);
    // Both close events are watched, so closing a handle opened for writing would be reported as
    // IN_CLOSE_WRITE.
    ASSERT_GE(::inotify_add_watch(notifications, path.c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE),
              0);
    EXPECT_EQ(ReadLevel(path), test::NumberedGrid(5000));
    inotify_event event{};
    ASSERT_GE(::read(notifications, &event, sizeof event), static_cast<ssize_t>(sizeof event));
    // The first event must be a close of a handle that was not opened for writing.
    EXPECT_EQ(event.mask, static_cast<std::uint32_t>(IN_CLOSE_NOWRITE));
    ::close(notifications);
}

// ---- what a save keeps ----

TEST_F(LevelFileTest, SaveKeepsThePermissionBitsOfTheFileItReplaces) {
    // The list includes modes such as 0604 and 0620, where other users get more than the group, so
    // copying only some of the bits would show.
    for (const mode_t mode : {0600, 0640, 0604, 0755, 0620}) {
        SCOPED_TRACE(testing::Message() << std::oct << mode);
        test::WriteFile(path, test::CountingBytes(10));
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        // Each mode gets different cells, so a save that failed to write would leave the previous
        // case's bytes.
        const LevelGrid grid = test::NumberedGrid(mode);
        SaveLevel(path, grid);
        EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(mode));
        EXPECT_EQ(test::ReadFile(path), test::LevelBytes(grid));
    }
}

TEST_F(LevelFileTest, NewFileGetsTheModeTheFileCreationMaskAllowsButTheOwnerKeepsReadAndWrite) {
    const struct {
        mode_t mask;
        mode_t mode;
    } cases[] = {{022, 0644}, {027, 0640}, {077, 0600}, {0277, 0600}, {0777, 0600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.mask);
        // Removing the file first makes each save create it instead of replacing it.
        fs::remove(path);
        // The mask is process-wide, so it is restored right after the save before any check can
        // fail.
        const mode_t previous = ::umask(c.mask);
        SaveLevel(path, LevelGrid{});
        ::umask(previous);
        EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(c.mode));
        EXPECT_EQ(test::ReadFile(path), test::LevelBytes(LevelGrid{}));
    }
}

TEST_F(LevelFileTest, SaveKeepsTheOwnerOfTheFileItReplaces) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only the superuser can save a file owned by someone else";
    }
    test::WriteFile(path, Zeros());
    // Owner and group ids that differ from the test's own; the save must keep them on the replaced
    // file.
    ASSERT_EQ(::chown(path.c_str(), 4321, 4322), 0);
    SaveLevel(path, test::NumberedGrid());
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 4321u);
    EXPECT_EQ(status.st_gid, 4322u);
}

TEST(SymbolicLinkTest, SaveThroughALinkReplacesTheFileItPointsAt) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // link name -> link text
        std::string target;                                     // relative to the folder
        bool targetExists;
    } cases[] = {
        {"relative", {{"level.pkr", "levels/real.pkr"}}, "levels/real.pkr", true},
        {"relative upwards", {{"levels/level.pkr", "../real.pkr"}}, "real.pkr", true},
        {"absolute", {{"level.pkr", "<folder>/levels/real.pkr"}}, "levels/real.pkr", true},
        {"chain",
         {{"level.pkr", "step.pkr"}, {"step.pkr", "levels/real.pkr"}},
         "levels/real.pkr",
         true},
        {"dangling", {{"level.pkr", "levels/new.pkr"}}, "levels/new.pkr", false},
    };
    for (const auto& [name, links, target, targetExists] : cases) {
        SCOPED_TRACE(name);
        TemporaryFolder folder;
        fs::create_directory(folder.path() / "levels");
        if (targetExists) {
            test::WriteFile(folder / target, test::CountingBytes(30));
            ASSERT_EQ(::chmod((folder / target).c_str(), 0640), 0);
        }
        for (const auto& [link, text] : links) {
            std::string resolved = text;
            if (resolved.starts_with("<folder>")) {
                // "<folder>" is eight characters long and is replaced by the absolute path of the
                // temporary folder.
                resolved.replace(0, 8, folder.path().string());
            }
            fs::create_symlink(resolved, folder.path() / link);
        }
        const std::string linkName = folder / links.front().first;
        // Read before the save, so the checks below prove that the link itself was neither
        // replaced nor rewritten.
        const auto linkText = fs::read_symlink(linkName);

        const LevelGrid grid = test::NumberedGrid(-9);
        SaveLevel(linkName, grid);

        EXPECT_TRUE(fs::is_symlink(linkName));
        EXPECT_EQ(fs::read_symlink(linkName), linkText);
        EXPECT_EQ(test::ReadFile(folder / target), test::LevelBytes(grid));
        if (targetExists) {
            // The target keeps mode 0640 even though the save went through a link.
            EXPECT_EQ(fs::status(folder / target).permissions(), static_cast<fs::perms>(0640));
        }
        // No entry starting with a dot may remain anywhere in the tree, which would reveal a
        // temporary file left beside the link or the target.
        for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
            EXPECT_FALSE(entry.path().filename().string().starts_with('.')) << entry.path();
        }
        LevelGrid loaded;
        // Loading through the same link must read back the file the save wrote.
        LoadLevel(linkName, loaded);
        EXPECT_EQ(loaded, grid);
    }
}

} // namespace
} // namespace level
