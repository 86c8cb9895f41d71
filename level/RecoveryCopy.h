// A recovery copy keeps what a session of the editor had not saved, or a version of a level file
// that a save replaced, in the user's state folder, so that neither is lost when the program
// ends without saving. One copy is one small file: a fixed header, the level file the content
// belongs to, the editor's name field, the content's bytes and a CRC-32 of everything before it,
// so that a damaged or cut copy is told apart from a whole one. Copies are written through
// SaveFile, so a copy under its name is always whole.
//
// The editor's copies are named editor-PID-START.recovery (its process number and start time in
// milliseconds), beside editor-PID-START.lock, which the running editor holds locked: a copy whose
// lock is held belongs to an editor still running. Copies of versions a save replaced are named
// replaced-TIME-PID.recovery and belong to no editor.
#pragma once

#include "level/FileSystem.h"
#include "level/LevelGrid.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace level {

inline constexpr std::uint32_t kRecoveryFormatVersion = 1;
// The longest content a copy holds: a replaced file longer than this is not kept.
inline constexpr std::size_t kLargestRecoveredContent = 1024 * 1024;
inline constexpr char kRecoveryCopyExtension[] = ".recovery";
inline constexpr char kRecoveryLockExtension[] = ".lock";

enum class RecoveryKind : std::uint8_t {
    Unsaved = 0,        // the level in an editor, with changes not saved
    ReplacedBySave = 1, // the version of a level file that the editor's save wrote over
};

struct RecoveryCopy {
    RecoveryKind kind = RecoveryKind::Unsaved;
    std::int64_t writtenAt = 0; // milliseconds since 1970-01-01 UTC
    std::string levelFile;      // UTF-8 absolute path; empty for a level never loaded or saved
    std::string nameField;      // UTF-8
    std::vector<unsigned char> content; // an Unsaved copy: the level file's 1056 bytes

    // The cells of an Unsaved copy (content of a level file's size).
    LevelGrid cells() const;
    bool operator==(const RecoveryCopy&) const = default;
};

// A copy that cannot be read back: its file is cut short, damaged or of another format.
class DamagedRecoveryCopy : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

RecoveryCopy UnsavedCopy(const LevelGrid& cells, std::string levelFile, std::string nameField,
                         std::int64_t writtenAt);

std::vector<unsigned char> EncodeRecoveryCopy(const RecoveryCopy& copy);
// Throws DamagedRecoveryCopy saying what is wrong.
RecoveryCopy DecodeRecoveryCopy(std::span<const unsigned char> bytes);

// CRC-32 (the polynomial of zlib and PNG).
std::uint32_t Crc32(std::span<const unsigned char> bytes);

// Writes the copy under path through SaveFile (IoError on failure).
void WriteRecoveryCopy(const std::filesystem::path& path, const RecoveryCopy& copy,
                       FileSystem& fileSystem = SystemFileSystem());

// One copy found in the state folder.
struct StoredRecoveryCopy {
    std::filesystem::path path;
    std::optional<std::filesystem::path> lock; // an editor's copy: its lock file
    std::optional<RecoveryCopy> copy;          // nothing when damaged
    std::string damage;                        // what is wrong with a damaged one
    bool editorRunning = false;                // its lock is held by a running editor
};

// Every copy in the folder, oldest first (by the time written in it, damaged ones last); none for
// a folder that does not exist.
std::vector<StoredRecoveryCopy> ListRecoveryCopies(const std::filesystem::path& folder,
                                                   FileSystem& fileSystem = SystemFileSystem());

// Removes the lock files of editors no longer running that left no copy.
void RemoveStaleLocks(const std::filesystem::path& folder,
                      FileSystem& fileSystem = SystemFileSystem());

// The names of an editor's copy and lock, and of a copy of a replaced version.
std::string EditorCopyStem(long processNumber, std::int64_t startedAt);
std::string ReplacedCopyName(std::int64_t writtenAt, long processNumber);

// Milliseconds since 1970-01-01 UTC now.
std::int64_t MillisecondsNow();
// "2026-12-18 01:50:12" in local time.
std::string LocalTimeText(std::int64_t milliseconds);

// The system's side, one file for each system (RecoveryFolder.cpp, ...Windows.cpp, ...Web.cpp).

// The folder the editor keeps its recovery copies in: $XDG_STATE_HOME/pelkar-editor (or
// ~/.local/state/pelkar-editor), %LOCALAPPDATA%\pelkar-editor on Windows, /state/pelkar-editor in
// the browser's storage. Not created here.
std::filesystem::path RecoveryFolder();
long ProcessNumber();

// A lock file held while an editor runs (flock on POSIX, LockFileEx on Windows).
class EditorLock {
public:
    // Creates (or opens) the file and locks it. Throws IoError when it cannot be made, and 5 when
    // another process holds it.
    explicit EditorLock(const std::filesystem::path& path);
    EditorLock(const EditorLock&) = delete;
    EditorLock& operator=(const EditorLock&) = delete;
    ~EditorLock();

    // Unlocks and removes the file.
    void release();

private:
    std::filesystem::path m_path;
    [[maybe_unused]] std::intptr_t m_handle = -1; // none in the browser
};

// Whether another process holds the lock file at path locked now (a missing file is no lock).
bool IsLockHeld(const std::filesystem::path& path);

} // namespace level
