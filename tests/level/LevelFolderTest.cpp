/*
 * Tests the folder helpers. ListLevelFiles should give the names of visible entries ending in
 * ".pkr" in any letter case that are regular files or links to them, sorted with letters compared
 * as lower case, and throw IoError for a folder it cannot read. EnterFolder should make a folder
 * current, resolving a relative name against the current one, or throw and leave the working
 * folder where it was.
 */
#include "level/LevelFolder.h"
#include "level/IoError.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace level {
namespace {

using test::TemporaryFolder;
namespace fs = std::filesystem;

// Kinds of folder entry, so the test can show that only regular files and links to them are
// listed.
enum class Kind { File, Folder, Pipe, LinkToFile, LinkToFolder, DanglingLink };

TEST(ListLevelFilesTest, ListsVisibleRegularLevelFilesInCaseInsensitiveOrder) {
    const struct {
        const char* name;
        Kind kind;
    } entries[] = {
        {"b.pkr", Kind::File},
        {"X.PKR", Kind::File},
        {"a.pkr", Kind::File},
        {"A.pkr", Kind::File},
        {"c.Pkr", Kind::File},
        {"_under.pkr", Kind::File},
        {"10.pkr", Kind::File},
        {"MyLevel", Kind::File},
        {"notes.txt", Kind::File},
        {"level.pkr.bak", Kind::File},
        {"pkr", Kind::File},
        {".pkr", Kind::File},
        {".hidden.pkr", Kind::File},
        {"folder.pkr", Kind::Folder},
        {"pipe.pkr", Kind::Pipe},
        {"link.pkr", Kind::LinkToFile},
        {"folderlink.pkr", Kind::LinkToFolder},
        {"dangling.pkr", Kind::DanglingLink},
    };
    // The link targets exist before the links are made, so link.pkr and folderlink.pkr resolve and
    // only dangling.pkr points at nothing.
    TemporaryFolder folder;
    fs::create_directory(folder.path() / "target-folder");
    test::WriteFile(folder / "target-file", {1});
    for (const auto& [name, kind] : entries) {
        const fs::path path = folder.path() / name;
        switch (kind) {
        case Kind::File:
            test::WriteFile(path.string(), {});
            break;
        case Kind::Folder:
            fs::create_directory(path);
            break;
        case Kind::Pipe:
            ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
            break;
        case Kind::LinkToFile:
            fs::create_symlink("target-file", path);
            break;
        case Kind::LinkToFolder:
            fs::create_directory_symlink("target-folder", path);
            break;
        case Kind::DanglingLink:
            fs::create_symlink("missing", path);
            break;
        }
    }

    // Letters compare as lower case, so "_" (0x5F) sorts between digits and letters.
    const std::vector<std::string> expected{"10.pkr", "_under.pkr", "A.pkr",    "a.pkr",
                                            "b.pkr",  "c.Pkr",      "link.pkr", "X.PKR"};
    // Hidden names, names without the extension, the folder, the pipe, the folder link and the
    // dangling link are all left out; A.pkr and a.pkr fold to the same name, and the test expects
    // A.pkr first.
    EXPECT_EQ(ListLevelFiles(folder.path()), expected);
}

TEST(ListLevelFilesTest, EmptyFolderGivesNoNames) {
    TemporaryFolder folder;
    EXPECT_TRUE(ListLevelFiles(folder.path()).empty());
}

TEST(ListLevelFilesTest, FolderThatCannotBeReadThrows) {
    TemporaryFolder folder;
    test::WriteFile(folder / "file.pkr", {});
    const struct {
        fs::path folder;
        int code;
    } cases[] = {
        {folder.path() / "missing", 2},
        {folder.path() / "file.pkr", 3},
    };
    // A missing folder gives code 2, and a regular file used as a folder gives ENOTDIR, which maps
    // to 3.
    for (const auto& [path, code] : cases) {
        try {
            ListLevelFiles(path);
            ADD_FAILURE() << "no error for " << path;
        } catch (const IoError& error) {
            EXPECT_EQ(error.code(), code) << path;
        }
    }
}

TEST(EnterFolderTest, MakesTheFolderCurrentOrThrows) {
    TemporaryFolder folder;
    fs::create_directory(folder.path() / "levels");
    const test::CurrentFolder restore(folder.path());
    EnterFolder("levels");
    // Compared through canonical, so a temporary folder reached through a link still matches the
    // current path.
    EXPECT_EQ(fs::current_path(), fs::canonical(folder.path() / "levels"));
    try {
        EnterFolder(folder.path() / "missing");
        ADD_FAILURE() << "no error";
    } catch (const IoError& error) {
        EXPECT_EQ(error.code(), 2);
    }
    // The failed call must leave the working folder at "levels".
    EXPECT_EQ(fs::current_path(), fs::canonical(folder.path() / "levels"));
}

} // namespace
} // namespace level
