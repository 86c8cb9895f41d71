// The recovery copy's file: what it keeps comes back whole, every kind of damage is told apart
// from a whole copy (a table of damaged inputs, every cut length), and the state folder's listing
// knows a running editor's copy by its lock.
#include "level/RecoveryCopy.h"

#include "TemporaryFolder.h"
#include "level/IoError.h"
#include "level/LevelFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace level {
namespace {

using Bytes = std::vector<unsigned char>;

// Cells with -1 and 0x7FFFFFFF check that the sign and the full 32-bit range survive encoding. The
// paths hold a non-ASCII letter, so names must be kept as bytes.
RecoveryCopy SampleCopy() {
    LevelGrid grid;
    grid.setCell(0, 1);
    grid.setCell(131, -1);
    grid.setCell(263, 0x7FFFFFFF);
    return UnsavedCopy(grid, "/home/ana/niveles/Nivel ñ 1.pkr", "Nivel ñ 1.pkr", 1797558335725);
}

// Writes value little-endian over four bytes, the lowest first: 0x01020304 becomes 04 03 02 01.
// The caller must keep at + 4 within bytes.
void PutNumber(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int index = 0; index < 4; ++index)
        bytes[at + static_cast<std::size_t>(index)] =
            static_cast<unsigned char>(value >> (8 * index));
}

// The checksum made right again after a change, so that the change itself is what is found.
void Reseal(Bytes& bytes) {
    // The checksum is the last four bytes, a CRC-32 of every byte before them.
    PutNumber(bytes, bytes.size() - 4,
              Crc32(std::span<const unsigned char>(bytes).first(bytes.size() - 4)));
}

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    // The explicit length writes every byte as is, zeros included.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

TEST(RecoveryCopy, WhatItKeepsComesBackWhole) {
    // The decoded copy is compared whole with the one encoded.
    const RecoveryCopy unsaved = SampleCopy();
    EXPECT_EQ(DecodeRecoveryCopy(EncodeRecoveryCopy(unsaved)), unsaved);
    EXPECT_EQ(unsaved.cells().cell(131), -1);
    EXPECT_EQ(unsaved.cells().cell(263), 0x7FFFFFFF);

    // A replaced version is kept byte for byte, whatever its length.
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{3}, kLevelFileSize, std::size_t{70000}}) {
        // Sizes 0, 3, a level file's size and 70000 cover an empty, a short, an exact and a
        // larger-than-level content.
        RecoveryCopy replaced{RecoveryKind::ReplacedBySave, 5, "/levels/a.pkr", "a.pkr", {}};
        for (std::size_t index = 0; index < size; ++index)
            replaced.content.push_back(static_cast<unsigned char>(index * 7));
        EXPECT_EQ(DecodeRecoveryCopy(EncodeRecoveryCopy(replaced)), replaced) << size << " bytes";
    }
}

TEST(RecoveryCopy, EveryCutIsFound) {
    // Every prefix, from no bytes up to one byte short, must throw; none may be read as part of a
    // copy.
    const Bytes whole = EncodeRecoveryCopy(SampleCopy());
    for (std::size_t size = 0; size < whole.size(); ++size)
        EXPECT_THROW(DecodeRecoveryCopy(std::span(whole).first(size)), DamagedRecoveryCopy)
            << "cut to " << size << " of " << whole.size() << " bytes";
}

TEST(RecoveryCopy, DamageIsToldApartFromAWholeCopy) {
    const Bytes whole = EncodeRecoveryCopy(SampleCopy());
    // The level file's length is at offset 24. The cases use the bytes before it: a version at 8,
    // a kind at 12, a reserved byte at 14 and the time at 16 to 23.
    const std::size_t nameLength = 8 + 4 + 4 + 8; // where the level file's length is
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        // Searched for as a substring of what(); an empty one matches any message, so that case
        // only needs a throw.
        const char* told;
    };
    const std::vector<Case> cases{
        {"no bytes", [](Bytes& bytes) { bytes.clear(); }, "not a recovery copy"},
        {"a level file", [](Bytes& bytes) { bytes.assign(kLevelFileSize, 0); },
         "not a recovery copy"},
        {"another magic", [](Bytes& bytes) { bytes[3] = 'X'; }, "not a recovery copy"},
        {"a later format",
         [](Bytes& bytes) {
             // Resealed so that the version check, not the checksum, reports it.
             PutNumber(bytes, 8, 2);
             Reseal(bytes);
         },
         "format version 2"},
        {"an unknown kind",
         [](Bytes& bytes) {
             // Resealed so that the kind check reports it.
             bytes[12] = 9;
             Reseal(bytes);
         },
         "unknown kind 9"},
        {"a reserved byte set",
         [](Bytes& bytes) {
             // A reserved byte must stay zero; resealed so that this check, not the checksum,
             // reports it.
             bytes[14] = 1;
             Reseal(bytes);
         },
         "damaged header"},
        {"a cell's byte flipped", [](Bytes& bytes) { bytes[bytes.size() - 100] ^= 0x01; },
         "checksum"},
        {"the time's byte flipped", [](Bytes& bytes) { bytes[17] ^= 0x80; }, "checksum"},
        {"the checksum's byte flipped", [](Bytes& bytes) { bytes.back() ^= 0x40; }, "checksum"},
        {"a byte more", [](Bytes& bytes) { bytes.push_back(0); }, "bytes after the end"},
        {"a name's length beyond the file",
         [&](Bytes& bytes) { PutNumber(bytes, nameLength, 0xFFFFFFFFu); }, "too long"},
        {"a name's length one more",
         [&](Bytes& bytes) {
             // The name's length is one more than its bytes, so the fields after it are read one
             // byte off; any refusal will do.
             PutNumber(bytes, nameLength,
                       static_cast<std::uint32_t>(SampleCopy().levelFile.size() + 1));
         },
         ""},
        {"an editor's copy of other than a level's size",
         [](Bytes& bytes) {
             // Encoding accepts the wrong size, so the decoder must be the one to refuse it.
             RecoveryCopy copy = SampleCopy();
             copy.content.resize(1000);
             bytes = EncodeRecoveryCopy(copy);
         },
         "not a level's"},
    };
    for (const Case& test : cases) {
        // Each case damages its own copy of the whole bytes.
        Bytes bytes = whole;
        test.damage(bytes);
        try {
            DecodeRecoveryCopy(bytes);
            ADD_FAILURE() << test.what << ": read as a whole copy";
        } catch (const DamagedRecoveryCopy& error) {
            EXPECT_NE(std::string(error.what()).find(test.told), std::string::npos)
                << test.what << ": " << error.what();
        }
    }
}

TEST(RecoveryCopy, TheListingKnowsRunningEditorsDamageAndAge) {
    testsupport::TemporaryFolder folder;
    const std::filesystem::path place = folder.path();
    RecoveryCopy older = SampleCopy();
    older.writtenAt = 1000;
    RecoveryCopy newer = SampleCopy();
    newer.writtenAt = 2000;
    RecoveryCopy replaced{RecoveryKind::ReplacedBySave, 1500, "/x.pkr", "x.pkr", {1, 2, 3}};
    // The four copy file names are chosen so that their listed order differs from their written
    // times.
    WriteRecoveryCopy(place / (EditorCopyStem(10, 1) + kRecoveryCopyExtension), newer);
    WriteRecoveryCopy(place / (EditorCopyStem(11, 1) + kRecoveryCopyExtension), older);
    WriteRecoveryCopy(place / ReplacedCopyName(1500, 12), replaced);
    WriteBytes(place / (EditorCopyStem(13, 1) + kRecoveryCopyExtension), {1, 2, 3});
    // Editor 10 runs; editor 11's lock is left free; editor 14 left a lock and no copy.
    EditorLock running(place / (EditorCopyStem(10, 1) + kRecoveryLockExtension));
    { EditorLock gone(place / (EditorCopyStem(11, 1) + kRecoveryLockExtension)); }
    { EditorLock gone(place / (EditorCopyStem(14, 1) + kRecoveryLockExtension)); }

    // The listing is in written order (1000, 1500, 2000), and the unreadable copy comes last. The
    // lock with no copy is not listed. In the block above, dropping a lock frees it but leaves its
    // file.
    const std::vector<StoredRecoveryCopy> copies = ListRecoveryCopies(place);
    ASSERT_EQ(copies.size(), 4u);
    EXPECT_EQ(copies[0].copy, older);
    EXPECT_FALSE(copies[0].editorRunning);
    EXPECT_EQ(copies[1].copy, replaced);
    // A replaced copy has no lock at all, not just a free one.
    EXPECT_FALSE(copies[1].lock.has_value());
    EXPECT_EQ(copies[2].copy, newer);
    EXPECT_TRUE(copies[2].editorRunning);
    EXPECT_FALSE(copies[3].copy.has_value());
    // A damaged copy is listed with the decoder's message rather than left out.
    EXPECT_NE(copies[3].damage.find("not a recovery copy"), std::string::npos);

    // Only the free lock with no copy goes; no temporary file of the writes is left.
    RemoveStaleLocks(place);
    EXPECT_FALSE(std::filesystem::exists(place / (EditorCopyStem(14, 1) + kRecoveryLockExtension)));
    EXPECT_TRUE(std::filesystem::exists(place / (EditorCopyStem(11, 1) + kRecoveryLockExtension)));
    EXPECT_TRUE(std::filesystem::exists(place / (EditorCopyStem(10, 1) + kRecoveryLockExtension)));
    // Four copy files plus the locks of editors 10 and 11: any temporary file left by a write
    // would raise the count.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(place))
        ++files;
    EXPECT_EQ(files, 4 + 2);
    // A missing folder lists nothing and does not throw.
    EXPECT_TRUE(ListRecoveryCopies(place / "missing").empty());
}

TEST(RecoveryCopy, ALockIsHeldUntilReleasedAndThenGone) {
    testsupport::TemporaryFolder folder;
    const std::filesystem::path path = folder.path() / "editor-1-1.lock";
    // A path with no file counts as not held.
    EXPECT_FALSE(IsLockHeld(path));
    EditorLock lock(path);
    EXPECT_TRUE(IsLockHeld(path));
    // A second lock on a held path throws IoError.
    EXPECT_THROW(EditorLock second(path), IoError);
    lock.release();
    EXPECT_FALSE(IsLockHeld(path));
    // release() removes the lock's file, unlike leaving a lock's scope in the listing test.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(RecoveryCopy, TheStateFolderFollowsXdgStateHome) {
    // The environment is changed for the whole process, so both values are saved here and put back
    // at the end.
    const char* before = std::getenv("XDG_STATE_HOME");
    const std::string kept = before ? before : "";
    const char* home = std::getenv("HOME");
    const std::string keptHome = home ? home : "";
    ::setenv("XDG_STATE_HOME", "/somewhere/state", 1);
    // An absolute XDG_STATE_HOME is used as it is, with the editor's folder name added.
    EXPECT_EQ(RecoveryFolder(), std::filesystem::path("/somewhere/state/pelkar-editor"));
    // A relative value is not a state folder: the default one counts.
    ::setenv("XDG_STATE_HOME", "relative", 1);
    ::setenv("HOME", "/home/ana", 1);
    // The relative value is ignored and HOME/.local/state is used instead.
    EXPECT_EQ(RecoveryFolder(), std::filesystem::path("/home/ana/.local/state/pelkar-editor"));
    ::setenv("HOME", keptHome.c_str(), 1);
    if (before)
        ::setenv("XDG_STATE_HOME", kept.c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
}

} // namespace
} // namespace level
