// Failures that real files seldom produce on demand, made through the FileSystem seam, and a
// real full disk on a small tmpfs.
#include "level/FileSystem.h"
#include "level/IoError.h"
#include "level/LevelFile.h"
#include "level/SaveFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace level {
namespace {

using test::Bytes;
using test::TemporaryFolder;
namespace fs = std::filesystem;

// Real system calls, except for the ones a test sets up to fail.
struct BrokenFileSystem : FileSystem {
    // Writes: after this many bytes have been taken, write fails with writeErrno (or, when that
    // is 0, takes nothing and returns 0).
    std::optional<std::size_t> writeTakes;
    int writeErrno = 0;
    int fsyncErrno = 0;
    int renameErrno = 0;
    int truncateErrno = 0;
    int createTemporaryErrno = 0;
    // The file that stands for the running program; none when empty.
    std::string programFile;
    // The templates that temporary files were asked for with.
    std::vector<std::string> temporaryTemplates;
    // Reads: the first call fails with EINTR, then each call gives at most this many bytes, and
    // after readGives bytes in all a read fails with readErrno.
    std::size_t readChunk = 0;
    std::optional<std::size_t> readGives;
    int readErrno = 0;

    std::size_t written = 0;
    std::size_t readSoFar = 0;
    bool interrupted = false;

    ssize_t write(int descriptor, const void* data, std::size_t size) override {
        if (writeTakes) {
            if (written >= *writeTakes) {
                errno = writeErrno;
                return writeErrno == 0 ? 0 : -1;
            }
            size = std::min(size, *writeTakes - written);
        }
        const ssize_t result = FileSystem::write(descriptor, data, size);
        written += result > 0 ? static_cast<std::size_t>(result) : 0;
        return result;
    }
    int fsync(int descriptor) override {
        if (fsyncErrno != 0) {
            errno = fsyncErrno;
            return -1;
        }
        return FileSystem::fsync(descriptor);
    }
    int rename(const char* from, const char* to) override {
        if (renameErrno != 0) {
            errno = renameErrno;
            return -1;
        }
        return FileSystem::rename(from, to);
    }
    int truncate(int descriptor, off_t length) override {
        if (truncateErrno != 0) {
            errno = truncateErrno;
            return -1;
        }
        return FileSystem::truncate(descriptor, length);
    }
    int programStatus(struct stat& status) override {
        if (programFile.empty()) {
            errno = ENOENT;
            return -1;
        }
        return ::stat(programFile.c_str(), &status);
    }
    int createTemporary(char* pathTemplate) override {
        temporaryTemplates.emplace_back(pathTemplate);
        if (createTemporaryErrno != 0) {
            errno = createTemporaryErrno;
            return -1;
        }
        return FileSystem::createTemporary(pathTemplate);
    }
    ssize_t read(int descriptor, void* buffer, std::size_t size) override {
        if (readChunk != 0) {
            if (!std::exchange(interrupted, true)) {
                errno = EINTR;
                return -1;
            }
            size = std::min(size, readChunk);
        }
        if (readGives) {
            if (readSoFar >= *readGives) {
                errno = readErrno;
                return -1;
            }
            size = std::min(size, *readGives - readSoFar);
        }
        const ssize_t result = FileSystem::read(descriptor, buffer, size);
        readSoFar += result > 0 ? static_cast<std::size_t>(result) : 0;
        return result;
    }
};

std::string ErrorMessageOf(const std::function<void()>& action, int& code) {
    try {
        action();
    } catch (const IoError& error) {
        code = error.code();
        return error.what();
    }
    code = 0;
    return "";
}

bool HasHiddenEntry(const fs::path& folder) {
    return std::ranges::any_of(test::Entries(folder),
                               [](const std::string& name) { return name.starts_with('.'); });
}

ino_t InodeOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

class SaveFaultTest : public testing::Test {
protected:
    void SetUp() override { SaveLevel(path, oldLevel); }

    // Saves newLevel through fileSystem, expecting the failure given; the old level must be
    // intact, no temporary file left and nothing left open.
    void ExpectFailedSave(BrokenFileSystem& fileSystem, int expectedCode,
                          const std::string& expectedMessage) {
        const int descriptors = test::OpenDescriptorCount();
        int code = 0;
        const std::string message =
            ErrorMessageOf([&] { SaveLevel(path, newLevel, fileSystem); }, code);
        EXPECT_EQ(code, expectedCode);
        EXPECT_EQ(message, expectedMessage);
        EXPECT_EQ(test::ReadFile(path), test::LevelBytes(oldLevel));
        EXPECT_FALSE(HasHiddenEntry(folder.path()));
        EXPECT_EQ(test::OpenDescriptorCount(), descriptors);
    }

    TemporaryFolder folder;
    const std::string path = folder / "level.pkr";
    const LevelGrid oldLevel = test::NumberedGrid(100);
    const LevelGrid newLevel = test::NumberedGrid(-100);
};

TEST_F(SaveFaultTest, FailuresLeaveTheOldLevelIntact) {
    const struct {
        const char* name;
        void (*breakIt)(BrokenFileSystem&);
        int code;
        const char* message;
    } cases[] = {
        {"disk full at once",
         [](BrokenFileSystem& f) {
             f.writeTakes = 0;
             f.writeErrno = ENOSPC;
         },
         101, "Disk full"},
        {"disk full after a short write",
         [](BrokenFileSystem& f) {
             f.writeTakes = 512;
             f.writeErrno = ENOSPC;
         },
         101, "Disk full"},
        {"write takes nothing",
         [](BrokenFileSystem& f) {
             f.writeTakes = 3;
             f.writeErrno = 0;
         },
         101, "Disk full"},
        {"quota exceeded",
         [](BrokenFileSystem& f) {
             f.writeTakes = 0;
             f.writeErrno = EDQUOT;
         },
         101, "Disk full"},
        {"file too large",
         [](BrokenFileSystem& f) {
             f.writeTakes = 100;
             f.writeErrno = EFBIG;
         },
         EFBIG, "I/O error 27"},
        {"fsync fails", [](BrokenFileSystem& f) { f.fsyncErrno = ENOSPC; }, 101, "Disk full"},
        {"rename fails", [](BrokenFileSystem& f) { f.renameErrno = EBUSY; }, EBUSY, "I/O error 16"},
        // Out of inodes: no temporary file, and no rewriting in place either.
        {"no temporary file for lack of space",
         [](BrokenFileSystem& f) { f.createTemporaryErrno = ENOSPC; }, 101, "Disk full"},
        // A path too long for the temporary file's name is no reason to write in place.
        {"temporary file's path too long",
         [](BrokenFileSystem& f) { f.createTemporaryErrno = ENAMETOOLONG; }, 3, "Invalid filename"},
    };
    for (const auto& [name, breakIt, code, message] : cases) {
        SCOPED_TRACE(name);
        BrokenFileSystem fileSystem;
        breakIt(fileSystem);
        ExpectFailedSave(fileSystem, code, message);
    }
}

TEST_F(SaveFaultTest, WritesThatTakePartOfTheDataAreContinued) {
    struct TrickleFileSystem : FileSystem {
        bool interrupted = false;
        ssize_t write(int descriptor, const void* data, std::size_t size) override {
            if (!std::exchange(interrupted, true)) {
                errno = EINTR;
                return -1;
            }
            return FileSystem::write(descriptor, data, std::min<std::size_t>(size, 100));
        }
    } fileSystem;
    SaveLevel(path, newLevel, fileSystem);
    EXPECT_EQ(test::ReadFile(path), test::LevelBytes(newLevel));
}

// A level under the longest name a folder takes is saved the same way: its temporary file's
// name is as short as any other's, and the level's file is replaced, not rewritten.
TEST(LongNameSaveTest, TheLongestNameIsSavedThroughATemporaryFile) {
    for (const std::string& name : {std::string("a.pkr"), std::string(251, 'n') + ".pkr"}) {
        SCOPED_TRACE(name.size());
        TemporaryFolder folder;
        const std::string path = folder / name;
        SaveLevel(path, test::NumberedGrid(1));
        const ino_t inode = InodeOf(path);

        BrokenFileSystem fileSystem;
        SaveLevel(path, test::NumberedGrid(2), fileSystem);
        EXPECT_EQ(test::ReadFile(path), test::LevelBytes(test::NumberedGrid(2)));
        EXPECT_NE(InodeOf(path), inode) << "rewritten in place";
        ASSERT_EQ(fileSystem.temporaryTemplates.size(), 1u);
        EXPECT_EQ(fileSystem.temporaryTemplates[0],
                  folder / (std::string(SaveFile::kTemporaryNamePrefix) + "XXXXXX"));

        // Killed or failed just before the rename: the old level stays whole under its name.
        for (const int failure : {EBUSY, EIO}) {
            BrokenFileSystem broken;
            broken.renameErrno = failure;
            int code = 0;
            ErrorMessageOf([&] { SaveLevel(path, test::NumberedGrid(3), broken); }, code);
            EXPECT_EQ(code, failure);
            EXPECT_EQ(test::ReadFile(path), test::LevelBytes(test::NumberedGrid(2)));
            EXPECT_EQ(test::Entries(folder.path()), std::vector<std::string>{name});
        }
    }
}

// Where no temporary file can be made the level is written over in place: the new bytes over
// the old ones, then the file cut to 1056 bytes, whatever its length was.
TEST_F(SaveFaultTest, WithoutATemporaryFileTheLevelIsRewrittenInPlace) {
    for (const int createErrno : {EACCES, EPERM, EROFS}) {
        for (const std::size_t oldSize : {std::size_t{2000}, kLevelFileSize, std::size_t{10}}) {
            SCOPED_TRACE(testing::Message()
                         << "errno " << createErrno << ", " << oldSize << " bytes before");
            test::WriteFile(path, test::CountingBytes(oldSize));
            ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
            const ino_t inode = InodeOf(path);
            BrokenFileSystem fileSystem;
            fileSystem.createTemporaryErrno = createErrno;
            SaveLevel(path, newLevel, fileSystem);
            EXPECT_EQ(test::ReadFile(path), test::LevelBytes(newLevel));
            EXPECT_EQ(InodeOf(path), inode);
            EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0604));
            EXPECT_FALSE(HasHiddenEntry(folder.path()));
        }
    }
}

// A write in place that fails part-way leaves the new records it wrote over the old ones and
// the old length: never an empty or shortened file. A level that does not exist yet is not
// made where no temporary file can be.
TEST_F(SaveFaultTest, AFailedWriteInPlaceNeverLeavesAnEmptyFile) {
    const Bytes oldBytes = test::LevelBytes(oldLevel);
    const Bytes newBytes = test::LevelBytes(newLevel);
    const auto mixed = [&](std::size_t newCount) {
        Bytes bytes = oldBytes;
        std::copy_n(newBytes.begin(), newCount, bytes.begin());
        return bytes;
    };
    const struct {
        const char* name;
        void (*breakIt)(BrokenFileSystem&);
        int code;
        Bytes after;
    } cases[] = {
        {"disk full at once",
         [](BrokenFileSystem& f) {
             f.writeTakes = 0;
             f.writeErrno = ENOSPC;
         },
         101, oldBytes},
        {"disk full after 512 bytes",
         [](BrokenFileSystem& f) {
             f.writeTakes = 512;
             f.writeErrno = ENOSPC;
         },
         101, mixed(512)},
        {"the file cannot be cut", [](BrokenFileSystem& f) { f.truncateErrno = EIO; }, EIO,
         newBytes},
        {"fsync fails", [](BrokenFileSystem& f) { f.fsyncErrno = EIO; }, EIO, newBytes},
    };
    for (const auto& [name, breakIt, code, after] : cases) {
        SCOPED_TRACE(name);
        SaveLevel(path, oldLevel);
        BrokenFileSystem fileSystem;
        fileSystem.createTemporaryErrno = EACCES;
        breakIt(fileSystem);
        const int descriptors = test::OpenDescriptorCount();
        int gotCode = 0;
        ErrorMessageOf([&] { SaveLevel(path, newLevel, fileSystem); }, gotCode);
        EXPECT_EQ(gotCode, code);
        EXPECT_EQ(test::ReadFile(path), after);
        EXPECT_EQ(test::OpenDescriptorCount(), descriptors);
    }

    BrokenFileSystem fileSystem;
    fileSystem.createTemporaryErrno = EACCES;
    int code = 0;
    ErrorMessageOf([&] { SaveLevel(folder / "new.pkr", newLevel, fileSystem); }, code);
    EXPECT_EQ(code, 5);
    EXPECT_FALSE(fs::exists(folder / "new.pkr"));
}

// ---- the running program's own file ----

// A save never replaces the file the program runs from, under any name that leads to it.
TEST(ProgramFileTest, ASaveOverTheProgramsOwnFileIsRefused) {
    const struct {
        const char* name;
        const char* saveAs;
        int createTemporaryErrno;
        int code;
    } cases[] = {
        {"its own name", "program", 0, 5},
        {"a symbolic link to it", "link", 0, 5},
        {"a second name of the same file", "hardlink", 0, 5},
        {"its own name where no temporary file can be made", "program", EACCES, 5},
        {"another file beside it", "other.pkr", 0, 0},
    };
    for (const auto& [name, saveAs, createTemporaryErrno, code] : cases) {
        SCOPED_TRACE(name);
        TemporaryFolder folder;
        const Bytes program = test::CountingBytes(5000);
        test::WriteFile(folder / "program", program);
        ASSERT_EQ(::chmod((folder / "program").c_str(), 0755), 0);
        fs::create_symlink("program", folder / "link");
        fs::create_hard_link(folder / "program", folder / "hardlink");
        BrokenFileSystem fileSystem;
        fileSystem.programFile = folder / "program";
        fileSystem.createTemporaryErrno = createTemporaryErrno;

        int gotCode = 0;
        const std::string message = ErrorMessageOf(
            [&] { SaveLevel(folder / saveAs, test::NumberedGrid(), fileSystem); }, gotCode);
        EXPECT_EQ(gotCode, code);
        if (code == 5) {
            EXPECT_EQ(message, "File access denied");
        }
        EXPECT_EQ(test::ReadFile(folder / "program"), program);
        EXPECT_EQ(InodeOf(folder / "program"), InodeOf(folder / "hardlink"));
        EXPECT_FALSE(HasHiddenEntry(folder.path()));
    }
}

// The same for real: a copy of this test program, started with PELKAR_SAVE_OVER_PROGRAM naming
// its own file, saves a level under that name.
TEST(ProgramFileTest, TheRunningProgramDoesNotSaveOverItself) {
    constexpr char kVariable[] = "PELKAR_SAVE_OVER_PROGRAM";
    if (const char* self = std::getenv(kVariable)) {
        int code = 0;
        ErrorMessageOf([&] { SaveLevel(self, test::NumberedGrid()); }, code);
        std::fprintf(stderr, "saving over %s: code %d\n", self, code);
        std::_Exit(code == 5 ? 0 : 1);
    }
    TemporaryFolder folder;
    const std::string copy = folder / "level_tests";
    fs::copy_file("/proc/self/exe", copy);
    fs::permissions(copy, fs::perms::owner_all);
    const Bytes program = test::ReadFile(copy);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv(kVariable, copy.c_str(), 1);
        ::execl(copy.c_str(), copy.c_str(),
                "--gtest_filter=ProgramFileTest.TheRunningProgramDoesNotSaveOverItself",
                static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save was not refused with code 5";
    EXPECT_EQ(test::ReadFile(copy), program);
    EXPECT_EQ(test::Entries(folder.path()), std::vector<std::string>{"level_tests"});
}

// The same for real: a user who may write the level but not its folder.
TEST_F(SaveFaultTest, LevelInAFolderThatIsNotWritableIsRewrittenInPlace) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs the superuser to act as another user";
    }
    constexpr uid_t kNobody = 65534;
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
    const ino_t inode = InodeOf(path);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int code = 0;
        if (::setgid(kNobody) == 0 && ::setuid(kNobody) == 0) {
            ErrorMessageOf([&] { SaveLevel(path, newLevel); }, code);
            // A new level in that folder cannot be made at all.
            int newCode = 0;
            ErrorMessageOf([&] { SaveLevel(folder / "new.pkr", newLevel); }, newCode);
            ::_exit(code == 0 && newCode == 5 ? 0 : 1);
        }
        ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(folder.path().c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(test::ReadFile(path), test::LevelBytes(newLevel));
    EXPECT_EQ(InodeOf(path), inode);
    EXPECT_EQ(test::Entries(folder.path()), std::vector<std::string>{"level.pkr"});
}

// ---- loads ----

TEST(LoadFaultTest, InterruptedAndPartialReadsAreContinued) {
    TemporaryFolder folder;
    const LevelGrid level = test::NumberedGrid(-7);
    SaveLevel(folder / "level.pkr", level);
    BrokenFileSystem fileSystem;
    fileSystem.readChunk = 7;
    LevelGrid grid;
    LoadLevel(folder / "level.pkr", grid, fileSystem);
    EXPECT_EQ(grid, level);
}

TEST(LoadFaultTest, ReadErrorKeepsWhatWasReadAndReleasesTheFile) {
    TemporaryFolder folder;
    SaveLevel(folder / "level.pkr", test::NumberedGrid(-7));
    BrokenFileSystem fileSystem;
    fileSystem.readGives = 100;
    fileSystem.readErrno = ENXIO;
    const int descriptors = test::OpenDescriptorCount();
    LevelGrid grid = test::NumberedGrid(500);
    int code = 0;
    ErrorMessageOf([&] { LoadLevel(folder / "level.pkr", grid, fileSystem); }, code);
    EXPECT_EQ(code, ENXIO);
    EXPECT_EQ(test::OpenDescriptorCount(), descriptors);
    for (CellIndex cell = 0; cell < kCellCount; ++cell) {
        EXPECT_EQ(grid.cell(cell), cell < 25 ? -7 + cell : 500 + cell) << "cell " << cell;
    }
}

// ---- a real full disk ----

class FullDiskTest : public testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "mounting a tmpfs needs the superuser";
        }
        if (::mount("tmpfs", folder.path().c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        }
        mounted = true;
    }
    void TearDown() override {
        if (mounted) {
            ::umount2(folder.path().c_str(), MNT_DETACH);
        }
    }

    // Writes a file until the file system has no room left.
    void FillUp() {
        const std::string filler = folder / "filler";
        const int descriptor = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(descriptor, 0);
        const Bytes block(4096, 0xEE);
        while (::write(descriptor, block.data(), block.size()) > 0) {
        }
        const int err = errno;
        ::close(descriptor);
        ASSERT_EQ(err, ENOSPC);
    }

    TemporaryFolder folder;
    bool mounted = false;
};

TEST_F(FullDiskTest, SaveOnAFullDiskFailsAndKeepsTheOldLevel) {
    const std::string path = folder / "level.pkr";
    const LevelGrid oldLevel = test::NumberedGrid(1);
    const LevelGrid newLevel = test::NumberedGrid(2);
    SaveLevel(path, oldLevel);
    FillUp();
    const int descriptors = test::OpenDescriptorCount();

    int code = 0;
    const std::string message = ErrorMessageOf([&] { SaveLevel(path, newLevel); }, code);
    EXPECT_EQ(code, 101);
    EXPECT_EQ(message, "Disk full");
    EXPECT_EQ(test::ReadFile(path), test::LevelBytes(oldLevel));
    EXPECT_EQ(test::Entries(folder.path()), (std::vector<std::string>{"filler", "level.pkr"}));
    EXPECT_EQ(test::OpenDescriptorCount(), descriptors);

    // With room again the same save goes through.
    fs::remove(folder / "filler");
    SaveLevel(path, newLevel);
    EXPECT_EQ(test::ReadFile(path), test::LevelBytes(newLevel));
}

} // namespace
} // namespace level
