/*
 * Keeps unsaved cells on disk so that a later editor can recover them after a crash. Recovery owns
 * a lock and a RecoveryWriter for its own copy. observe hands the writer the cells whenever they
 * differ from those settle last recorded, and settle, or a return to those cells, withdraws the
 * copy. findLeftCopy picks the newest usable copy of an editor that no longer runs, and take hands
 * that copy's files to the writer. Failures reach the user once through failed and takeProblem.
 */
#include "app/Recovery.h"

#include "level/FileContents.h"
#include "level/IoError.h"
#include "level/LevelFile.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <utility>

namespace app {

// Nothing is due without a pending write. A first write is due at once (the earliest time point);
// after a write at 10s, a pending change is due at 10s plus kInterval.
std::optional<WriteSchedule::Clock::time_point> WriteSchedule::due() const {
    if (!m_pending)
        return std::nullopt;
    return m_lastWrite ? *m_lastWrite + kInterval : Clock::time_point::min();
}

void WriteSchedule::written(Clock::time_point at) {
    m_pending = false;
    m_lastWrite = at;
}

namespace {

// Path text goes through u8string both ways, so the bytes kept are UTF-8 whatever the system's
// narrow encoding.
std::string TextOfPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path PathOfText(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The file's cells on disk now; nothing for a file that is missing or not a whole level.
std::optional<level::LevelGrid> CellsOnDisk(const std::string& file) {
    // An empty name is a copy of a level that had no file.
    if (file.empty())
        return std::nullopt;
    try {
        const std::vector<unsigned char> bytes = level::ReadWholeFile(file);
        // A shorter file is not a whole level; of a longer one, only the first kLevelFileSize
        // bytes are decoded.
        if (bytes.size() < level::kLevelFileSize)
            return std::nullopt;
        return level::DecodeLevel(std::span<const unsigned char, level::kLevelFileSize>(
            bytes.data(), level::kLevelFileSize));
    } catch (const level::IoError&) {
        return std::nullopt;
    }
}

constexpr char kFolderProblem[] =
    "Unsaved changes cannot be kept for recovery after a crash: the folder %s cannot be "
    "written (%s). The editor works on as before; save often.";

} // namespace

// A copy of "/levels/cave.pkr" with one changed cell reads "Unsaved changes to cave.pkr from …
// were recovered (1 cell differ from the file)"; a copy with no file names a new level and an
// empty level instead.
std::string RecoveredMessage(const level::RecoveryCopy& copy, int changedCells) {
    const std::string file = copy.levelFile.empty()
                                 ? std::string("a new level")
                                 : TextOfPath(PathOfText(copy.levelFile).filename());
    std::string message = "Unsaved changes to " + file + " from " +
                          level::LocalTimeText(copy.writtenAt) + " were recovered (" +
                          std::to_string(changedCells) + (changedCells == 1 ? " cell" : " cells") +
                          " differ from ";
    message += copy.levelFile.empty() ? "an empty level" : "the file";
    message += "). They are not saved yet: Save keeps them, Ctrl+Z goes back to ";
    message += copy.levelFile.empty() ? "the empty level." : "the file as it is on disk.";
    return message;
}

Recovery::Recovery(std::filesystem::path folder, std::function<void()> wake)
    : m_folder(std::move(folder)), m_wake(std::move(wake)) {
    // The copy and the lock share one stem made from the process number and the current
    // milliseconds. If the folder or the lock cannot be made, the problem is reported and m_writer
    // stays null, which makes the later methods do nothing.
    const std::string stem =
        level::EditorCopyStem(level::ProcessNumber(), level::MillisecondsNow());
    m_copyPath = m_folder / (stem + level::kRecoveryCopyExtension);
    try {
        std::error_code made;
        std::filesystem::create_directories(m_folder, made);
        // The error code is turned into an exception so that the one catch below reports folder
        // and lock failures alike.
        if (made)
            throw std::system_error(made);
        m_lock =
            std::make_unique<level::EditorLock>(m_folder / (stem + level::kRecoveryLockExtension));
    } catch (const std::exception& error) {
        failed(error.what());
        return;
    }
    m_writer = std::make_unique<RecoveryWriter>(
        m_copyPath, [this](const std::string& reason) { failed(reason); });
}

Recovery::~Recovery() = default;

void Recovery::failed(const std::string& reason) {
    {
        std::lock_guard lock(m_problemMutex);
        // Only the first problem is kept: while one waits, or after one was taken, later reasons
        // are dropped.
        if (m_problem || m_problemTold)
            return;
        const std::string folder = TextOfPath(m_folder);
        // The buffer is the format's size plus both strings; the %s marks leave spare room, so the
        // text is never cut.
        std::vector<char> text(sizeof kFolderProblem + folder.size() + reason.size());
        std::snprintf(text.data(), text.size(), kFolderProblem, folder.c_str(), reason.c_str());
        m_problem = text.data();
    }
    if (m_wake)
        m_wake();
}

std::optional<std::string> Recovery::takeProblem() {
    std::lock_guard lock(m_problemMutex);
    if (!m_problem)
        return std::nullopt;
    m_problemTold = true;
    return std::exchange(m_problem, std::nullopt);
}

std::optional<level::StoredRecoveryCopy> Recovery::findLeftCopy() {
    if (!m_writer)
        return std::nullopt;
    level::RemoveStaleLocks(m_folder);
    std::optional<level::StoredRecoveryCopy> newest;
    for (level::StoredRecoveryCopy& stored : level::ListRecoveryCopies(m_folder)) {
        // Skipped: this editor's own copy, copies of an editor still running, and copies with no
        // lock file.
        if (stored.path == m_copyPath || stored.editorRunning || !stored.lock)
            continue;
        // A damaged copy is reported on standard error and left on disk.
        if (!stored.copy) {
            std::fprintf(stderr, "Pelkar_Editor: recovery copy %s ignored: %s\n",
                         TextOfPath(stored.path).c_str(), stored.damage.c_str());
            continue;
        }
        const std::optional<level::LevelGrid> onDisk = CellsOnDisk(stored.copy->levelFile);
        // A copy equal to its file on disk, or equal to an empty grid when it has no readable
        // file, is deleted with its lock.
        if (onDisk ? *onDisk == stored.copy->cells() : stored.copy->cells() == level::LevelGrid()) {
            // Nothing in it that is not on disk (a save made just before the end).
            std::error_code ignored;
            std::filesystem::remove(stored.path, ignored);
            std::filesystem::remove(*stored.lock, ignored);
            continue;
        }
        newest = std::move(stored); // the list is oldest first
    }
    return newest;
}

void Recovery::take(const level::StoredRecoveryCopy& left) {
    if (!m_writer)
        return;
    // The left copy and its lock are handed to the writer rather than deleted here.
    std::vector<std::filesystem::path> files{left.path};
    if (left.lock)
        files.push_back(*left.lock);
    m_writer->removeAfterFirstWrite(std::move(files));
}

void Recovery::settle(const level::LevelGrid& cells) {
    m_settled = cells;
    // The level is these cells now: the copy goes at once, within the save (or New, or Load)
    // itself, so that a kill right after it finds none.
    if (m_keeping && m_writer) {
        m_keeping = false;
        m_writer->keep(std::nullopt);
    }
}

void Recovery::observe(const level::LevelGrid& cells, const std::string& nameField,
                       const std::optional<std::filesystem::path>& levelFile) {
    if (!m_writer)
        return;
    // Cells back at the settled state drop the kept copy. The same cells, name and file already
    // kept send nothing new, so only a real change reaches the writer.
    if (cells == m_settled) {
        if (m_keeping) {
            m_keeping = false;
            m_writer->keep(std::nullopt);
        }
        return;
    }
    if (m_keeping && m_keptCells == cells && m_keptName == nameField && m_keptFile == levelFile)
        return;
    m_keptCells = cells;
    m_keptName = nameField;
    m_keptFile = levelFile;
    m_keeping = true;
    m_writer->keep(level::UnsavedCopy(cells, levelFile ? TextOfPath(*levelFile) : std::string(),
                                      nameField, level::MillisecondsNow()));
}

std::optional<std::string> Recovery::keepVersionBeforeSave(const std::filesystem::path& levelFile,
                                                           const level::LevelGrid& fileCells,
                                                           const level::LevelGrid& saved) {
    std::optional<std::vector<unsigned char>> bytes;
    try {
        bytes = level::ReadWholeFileUpTo(TextOfPath(levelFile), level::kLargestRecoveredContent);
    } catch (const level::IoError&) {
        return std::nullopt; // gone or unreadable: nothing to keep
    }
    if (!bytes)
        return std::nullopt;
    // What the editor knows of, or what it writes now, is not lost.
    for (const level::LevelGrid* cells : {&fileCells, &saved}) {
        const level::LevelFileBytes known = level::EncodeLevel(*cells);
        if (std::equal(bytes->begin(), bytes->end(), known.begin(), known.end()))
            return std::nullopt;
    }
    // Otherwise the file's bytes are kept as a ReplacedBySave copy named by its time and this
    // process's number. A folder that cannot be made shows up as the write's exception, and either
    // way a message for the user is returned.
    level::RecoveryCopy copy{level::RecoveryKind::ReplacedBySave, level::MillisecondsNow(),
                             TextOfPath(levelFile), TextOfPath(levelFile.filename()),
                             std::move(*bytes)};
    const std::string name = TextOfPath(levelFile.filename());
    try {
        std::error_code made;
        std::filesystem::create_directories(m_folder, made);
        level::WriteRecoveryCopy(
            m_folder / level::ReplacedCopyName(copy.writtenAt, level::ProcessNumber()), copy);
    } catch (const std::exception& error) {
        return "Another program had changed " + name +
               " since it was loaded or saved; that "
               "version could not be kept (" +
               error.what() + ") and is now replaced.";
    }
    return "Another program had changed " + name +
           " since it was loaded or saved. The editor's "
           "cells are saved; the version they replaced is kept: pelkar-level recover lists it, "
           "pelkar-level recover --restore N -o FILE brings it back.";
}

void Recovery::flush() {
    if (m_writer)
        m_writer->flush();
}

void Recovery::end() {
    // The writer is finished before the lock is released.
    if (m_writer)
        m_writer->finish();
    if (m_lock)
        m_lock->release();
}

} // namespace app
