// The level file on Windows, against real files in a temporary folder: the exact bytes, short
// and long files, the errors the user is shown, Windows attributes, names beyond ASCII, and saves
// that fail part-way through the FileSystem seam.
#include "level/FileSystem.h"
#include "level/IoError.h"
#include "level/LevelFile.h"
#include "level/LevelFolder.h"
#include "level/WindowsSystem.h"

#include "TestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace level {
namespace {

using test::Bytes;
using test::ErrorCodeOf;
using test::TemporaryFolder;
namespace fs = std::filesystem;

void SetAttributes(const std::string& path, DWORD attributes) {
    ASSERT_TRUE(::SetFileAttributesW(Utf16(path).c_str(), attributes)) << path;
}

// Each test gets a fresh TemporaryFolder; `path` is declared after `folder` because members
// initialize in declaration order and it is built from the folder.
class WindowsLevelFileTest : public testing::Test {
protected:
    TemporaryFolder folder;
    const std::string path = folder / "level.pkr";
};

TEST_F(WindowsLevelFileTest, SavesTheExactRecordsAndLoadsThemBack) {
    const LevelGrid grid = test::NumberedGrid(-132);
    SaveLevel(path, grid);
    const Bytes saved = test::ReadFile(path);
    // 1056 bytes is the whole level file, and it must equal test::LevelBytes of the same grid, so
    // the layout on disk is checked byte for byte and not only by the round trip.
    EXPECT_EQ(saved.size(), 1056u);
    EXPECT_EQ(saved, test::LevelBytes(grid));

    // A default grid, so every cell must come from the file for the comparison to hold.
    LevelGrid loaded;
    LoadLevel(path, loaded);
    EXPECT_TRUE(std::ranges::equal(loaded.cells(), grid.cells()));
    // Only level.pkr remains: the save leaves no temporary file beside it.
    EXPECT_EQ(test::Entries(folder.path()), std::vector<std::string>{"level.pkr"});
}

// Short files fill the cells they cover, the rest stay; long files give their first 1056 bytes.
TEST_F(WindowsLevelFileTest, ShortAndLongFiles) {
    // The size of the file written and the code the load must raise, 0 meaning it must succeed;
    // every size below 1056 counts as reading past the end, the empty file too.
    const struct {
        std::size_t size;
        int code;
    } cases[] = {{0, kReadBeyondEndOfFile},
                 {1, kReadBeyondEndOfFile},
                 {3, kReadBeyondEndOfFile},
                 {4, kReadBeyondEndOfFile},
                 {1055, kReadBeyondEndOfFile},
                 {1056, 0},
                 {4000, 0}};
    for (const auto& [size, code] : cases) {
        SCOPED_TRACE(size);
        const Bytes content = test::CountingBytes(size);
        test::WriteFile(path, content);
        // Starting from a numbered grid lets the check see which cells the load left alone.
        const LevelGrid before = test::NumberedGrid();
        LevelGrid grid = before;
        EXPECT_EQ(ErrorCodeOf([&] { LoadLevel(path, grid); }), code);

        // Expected: the old grid's bytes with the first min(size, 1056) taken from the file; for
        // size 3, bytes 0 to 2 come from the file and the rest from the old grid, and for 4000
        // only the first 1056 bytes count.
        Bytes expected = test::LevelBytes(before);
        std::copy_n(content.begin(), std::min(size, expected.size()), expected.begin());
        EXPECT_EQ(test::LevelBytes(grid), expected);
    }
}

// What the user is told for each kind of name, and that nothing on disk changes.
TEST_F(WindowsLevelFileTest, ErrorsForMissingReadOnlyFolderAndBadNames) {
    // A full-size file marked read-only, to show that failed loads and saves leave its bytes as
    // they were.
    test::WriteFile(folder / "readonly.pkr", test::CountingBytes(1056));
    SetAttributes(folder / "readonly.pkr", FILE_ATTRIBUTE_READONLY);
    // A folder whose name looks like a level file.
    fs::create_directory(folder.path() / "folder.pkr");
    // For each name, the code a load gives and the code a save gives, 0 for success; missing.pkr
    // is the one name a save succeeds on, and that save creates it.
    const struct {
        std::string name;
        int loadCode;
        int saveCode;
    } cases[] = {
        {"", kInvalidFilename, kInvalidFilename},
        {folder / "missing.pkr", kFileNotFound, 0},
        {folder / "no-such-folder\\level.pkr", kInvalidFilename, kInvalidFilename},
        {folder / "readonly.pkr", kFileAccessDenied, kFileAccessDenied},
        {folder / "folder.pkr", kFileAccessDenied, kFileAccessDenied},
        {folder / "folder.pkr\\", kFileAccessDenied, kFileAccessDenied},
        {folder / "bad<name.pkr", kInvalidFilename, kInvalidFilename},
    };
    for (const auto& [name, loadCode, saveCode] : cases) {
        SCOPED_TRACE(name);
        // A failed load must leave every cell of the numbered grid as it was.
        LevelGrid grid = test::NumberedGrid();
        EXPECT_EQ(ErrorCodeOf([&] { LoadLevel(name, grid); }), loadCode);
        EXPECT_TRUE(std::ranges::equal(grid.cells(), test::NumberedGrid().cells()));
        EXPECT_EQ(ErrorCodeOf([&] { SaveLevel(name, LevelGrid{}); }), saveCode);
    }
    EXPECT_EQ(test::ReadFile(folder / "readonly.pkr"), test::CountingBytes(1056));
    // missing.pkr appears because its save succeeded; nothing is made for the bad or folder names
    // and no temporary file remains.
    EXPECT_EQ(test::Entries(folder.path()),
              (std::vector<std::string>{"folder.pkr", "missing.pkr", "readonly.pkr"}));
}

TEST_F(WindowsLevelFileTest, SaveTouchesNothingElseInTheFolder) {
    // What killed saves left (under the temporary prefix or not) stays.
    const std::vector<std::string> others{".level.pkr.a1B2c3", ".pkr-save.a1B2c3", "other.pkr"};
    // Each of these holds a single byte 1, so any change or removal shows below.
    for (const std::string& name : others)
        test::WriteFile(folder / name, {1});
    SaveLevel(path, LevelGrid{});
    // The save adds level.pkr and nothing else, and removes none of the others.
    EXPECT_EQ(test::Entries(folder.path()),
              (std::vector<std::string>{".level.pkr.a1B2c3", ".pkr-save.a1B2c3", "level.pkr",
                                        "other.pkr"}));
    for (const std::string& name : others)
        EXPECT_EQ(test::ReadFile(folder / name), Bytes{1}) << name;
}

TEST_F(WindowsLevelFileTest, SaveRefusesTheRunningProgramsOwnFile) {
    std::wstring program(MAX_PATH, L'\0');
    // GetModuleFileNameW returns the count of characters copied, 0 on failure, so the resize drops
    // the unused part and an empty string means it failed.
    program.resize(::GetModuleFileNameW(nullptr, program.data(), MAX_PATH));
    ASSERT_FALSE(program.empty());
    // SaveLevel and the test helpers take UTF-8 names.
    const std::string programPath = Utf8(program);
    const Bytes before = test::ReadFile(programPath);
    // Windows does not let the image of a running program be written over, so the save must report
    // access denied and leave the program file byte for byte as it was.
    EXPECT_EQ(ErrorCodeOf([&] { SaveLevel(programPath, LevelGrid{}); }), kFileAccessDenied);
    EXPECT_EQ(test::ReadFile(programPath), before);
}

// Real calls, except for the one a case sets up to fail with a Windows error code.
struct BrokenFileSystem : FileSystem {
    // Which call fails; WriteNothing makes write report 0 bytes written with no error, a write
    // that makes no progress.
    enum class Call { None, CreateTemporary, Write, WriteNothing, Flush, Rename };
    Call failing = Call::None;
    // The Windows error code the failing call leaves as the thread's last error.
    DWORD error = 0;

    // Sets the last error and returns -1 as a failed call does, so the save sees `error` as the
    // cause.
    int fail() {
        ::SetLastError(error);
        return -1;
    }
    int createTemporary(char* pathTemplate) override {
        return failing == Call::CreateTemporary ? fail()
                                                : FileSystem::createTemporary(pathTemplate);
    }
    ssize_t write(int descriptor, const void* data, std::size_t size) override {
        // WriteNothing never touches the last error; the case table expects it reported as a full
        // disk.
        if (failing == Call::WriteNothing)
            return 0;
        return failing == Call::Write ? fail() : FileSystem::write(descriptor, data, size);
    }
    int fsync(int descriptor) override {
        return failing == Call::Flush ? fail() : FileSystem::fsync(descriptor);
    }
    int rename(const char* from, const char* to) override {
        return failing == Call::Rename ? fail() : FileSystem::rename(from, to);
    }
};

TEST_F(WindowsLevelFileTest, FailedSaveLeavesTheOldLevelAndNoTemporaryFile) {
    using Call = BrokenFileSystem::Call;
    // Which call fails, the Windows error it leaves and the code the save must raise;
    // ERROR_GEN_FAILURE has no code of its own and comes through as its own number.
    const struct {
        Call call;
        DWORD error;
        int code;
    } cases[] = {
        {Call::Write, ERROR_DISK_FULL, kDiskFull},
        {Call::Write, ERROR_HANDLE_DISK_FULL, kDiskFull},
        {Call::WriteNothing, 0, kDiskFull},
        {Call::Write, ERROR_LOCK_VIOLATION, kFileAccessDenied},
        {Call::Flush, ERROR_GEN_FAILURE, static_cast<int>(ERROR_GEN_FAILURE)},
        {Call::Rename, ERROR_SHARING_VIOLATION, kFileAccessDenied},
        {Call::CreateTemporary, ERROR_TOO_MANY_OPEN_FILES, kTooManyOpenFiles},
    };
    const Bytes old = test::CountingBytes(1056);
    for (const auto& [call, error, code] : cases) {
        SCOPED_TRACE(static_cast<int>(call));
        // Each case starts from the same 1056-byte old file, so a failed save must leave exactly
        // those bytes.
        test::WriteFile(path, old);
        BrokenFileSystem broken;
        broken.failing = call;
        broken.error = error;
        EXPECT_EQ(ErrorCodeOf([&] { SaveLevel(path, test::NumberedGrid(), broken); }), code);
        EXPECT_EQ(test::ReadFile(path), old);
        // Whatever step failed, the temporary file is gone and only level.pkr remains.
        EXPECT_EQ(test::Entries(folder.path()), std::vector<std::string>{"level.pkr"});
    }
}

// When no temporary file can be made, an existing level is written over in place: the 2000-byte
// file ends up as exactly the grid's 1056 bytes, its last 944 bytes gone.
TEST_F(WindowsLevelFileTest, WithoutATemporaryFileTheLevelIsRewrittenInPlace) {
    test::WriteFile(path, test::CountingBytes(2000));
    BrokenFileSystem broken;
    broken.failing = BrokenFileSystem::Call::CreateTemporary;
    broken.error = ERROR_ACCESS_DENIED;
    SaveLevel(path, test::NumberedGrid(), broken);
    EXPECT_EQ(test::ReadFile(path), test::LevelBytes(test::NumberedGrid()));
    EXPECT_EQ(test::Entries(folder.path()), std::vector<std::string>{"level.pkr"});
}

// The same failure with no level file to rewrite: the save reports access denied and the folder
// stays empty.
TEST_F(WindowsLevelFileTest, WithoutATemporaryFileANewLevelIsNotMade) {
    BrokenFileSystem broken;
    broken.failing = BrokenFileSystem::Call::CreateTemporary;
    broken.error = ERROR_ACCESS_DENIED;
    EXPECT_EQ(ErrorCodeOf([&] { SaveLevel(path, test::NumberedGrid(), broken); }),
              kFileAccessDenied);
    EXPECT_TRUE(test::Entries(folder.path()).empty());
}

TEST(WindowsErrorTest, CodesFromWindowsErrors) {
    // Windows errors with a code of their own map to it; ERROR_GEN_FAILURE (31) and
    // ERROR_NOT_READY (21) have none and pass through as their own numbers.
    const struct {
        DWORD error;
        int code;
    } cases[] = {
        {ERROR_FILE_NOT_FOUND, kFileNotFound},
        {ERROR_PATH_NOT_FOUND, kInvalidFilename},
        {ERROR_INVALID_NAME, kInvalidFilename},
        {ERROR_TOO_MANY_OPEN_FILES, kTooManyOpenFiles},
        {ERROR_ACCESS_DENIED, kFileAccessDenied},
        {ERROR_SHARING_VIOLATION, kFileAccessDenied},
        {ERROR_LOCK_VIOLATION, kFileAccessDenied},
        {ERROR_DISK_FULL, kDiskFull},
        {ERROR_HANDLE_DISK_FULL, kDiskFull},
        {ERROR_GEN_FAILURE, 31},
        {ERROR_NOT_READY, 21},
    };
    for (const auto& [error, code] : cases) {
        EXPECT_EQ(IoCodeFromWindowsError(error), code) << "error " << error;
        // Each code's IoError message must be the one MessageFor gives for it.
        EXPECT_EQ(IoError(IoCodeFromWindowsError(error)).what(), IoError::MessageFor(code));
    }
    // A passed-through number gets the generic message with that number in it.
    EXPECT_STREQ(IoError(IoCodeFromWindowsError(ERROR_GEN_FAILURE)).what(), "I/O error 31");
}

TEST(WindowsLevelFolderTest, ListsVisibleLevelFilesInCaseInsensitiveOrder) {
    // Each entry: its name, the attributes it is given and whether the listing must show it;
    // hidden and system files, folders and names not ending in .pkr in some letter case are kept
    // out.
    const struct {
        const char* name;
        DWORD attributes; // 0: a folder
        bool listed;
    } entries[] = {
        {"b.pkr", FILE_ATTRIBUTE_NORMAL, true},
        {"X.PKR", FILE_ATTRIBUTE_NORMAL, true},
        {"a.pkr", FILE_ATTRIBUTE_NORMAL, true},
        {"c.Pkr", FILE_ATTRIBUTE_NORMAL, true},
        {"_under.pkr", FILE_ATTRIBUTE_NORMAL, true},
        {"readonly.pkr", FILE_ATTRIBUTE_READONLY, true},
        {"archive.pkr", FILE_ATTRIBUTE_ARCHIVE, true},
        {"hidden.pkr", FILE_ATTRIBUTE_HIDDEN, false},
        {"system.pkr", FILE_ATTRIBUTE_SYSTEM, false},
        {"folder.pkr", 0, false},
        {"notes.txt", FILE_ATTRIBUTE_NORMAL, false},
        {"level.pkr.bak", FILE_ATTRIBUTE_NORMAL, false},
        {"pkr", FILE_ATTRIBUTE_NORMAL, false},
        {"longname-level.pkr", FILE_ATTRIBUTE_NORMAL, true},
    };
    TemporaryFolder folder;
    for (const auto& [name, attributes, listed] : entries) {
        // Attribute 0 marks a folder: it is made as a directory and gets no attributes.
        if (attributes == 0) {
            fs::create_directory(folder.path() / name);
            continue;
        }
        // The files are empty and still listed, so size plays no part in the listing.
        test::WriteFile(folder / name, {});
        SetAttributes(folder / name, attributes);
    }
    // Sorted without regard to case: X.PKR comes after readonly.pkr, and '_' (0x5F) before 'a'
    // (0x61), as when letters are compared in lower case.
    EXPECT_EQ(ListLevelFiles(folder.path()),
              (std::vector<std::string>{"_under.pkr", "a.pkr", "archive.pkr", "b.pkr", "c.Pkr",
                                        "longname-level.pkr", "readonly.pkr", "X.PKR"}));
    // A folder that does not exist is reported as an invalid name.
    EXPECT_EQ(ErrorCodeOf([&] { ListLevelFiles(folder.path() / "missing"); }), kInvalidFilename);
}

// A name the list shows in UTF-8 loads and saves, in the folder the editor enters.
TEST(WindowsLevelFolderTest, NamesBeyondAsciiAreListedLoadedAndSaved) {
    TemporaryFolder folder;
    const std::string names[] = {"Änderung.pkr", "уровень.PKR", "レベル.pkr"};
    for (const std::string& name : names) {
        // The path is built from UTF-16, so the name reaches Windows unchanged by any code page.
        const fs::path path = folder.path() / Utf16(name);
        // The grid is numbered from the name's UTF-8 byte count (13 for Änderung.pkr), so the load
        // below can rebuild the expected grid from the listed name alone.
        const LevelGrid grid = test::NumberedGrid(static_cast<TileType>(name.size()));
        SaveLevel(Utf8(path.wstring()), grid);
        EXPECT_TRUE(fs::exists(path)) << name;
    }
    const test::CurrentFolder current(folder.path());
    // With the current folder and the editor's folder both set to the temporary folder, the bare
    // listed names below are loaded and saved there.
    EnterFolder(folder.path());
    const std::vector<std::string> listed = ListLevelFiles(folder.path());
    // The listing gives the names back in UTF-8 exactly as they were made.
    EXPECT_EQ(listed, (std::vector<std::string>{"Änderung.pkr", "уровень.PKR", "レベル.pkr"}));
    for (const std::string& name : listed) {
        LevelGrid loaded;
        LoadLevel(name, loaded);
        EXPECT_TRUE(std::ranges::equal(
            loaded.cells(), test::NumberedGrid(static_cast<TileType>(name.size())).cells()))
            << name;
        // Saving back under the same bare name must also succeed.
        SaveLevel(name, LevelGrid{});
    }
}

} // namespace
} // namespace level
