// recover: the editor's recovery copies in the user's state folder, listed, written out or
// removed. The numbers are the places in the list, oldest first.
#include "level/FileContents.h"
#include "level/IoError.h"
#include "level/LevelFile.h"
#include "level/LevelTools.h"
#include "level/RecoveryCopy.h"
#include "tool/CommandLine.h"
#include "tool/Commands.h"
#include "tool/ToolFiles.h"

#include <charconv>
#include <system_error>

namespace tool {

namespace {

// Copies the path's UTF-8 form byte for byte into a std::string, because u8string holds char8_t,
// which std::string does not take directly.
std::string TextOfPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// How many cells the copy's level differs in from its file on disk, in words.
std::string ChangeAgainstDisk(const level::RecoveryCopy& copy) {
    // A copy with no level file has nothing on disk to compare: an unsaved copy says so, any other
    // shows "-".
    if (copy.levelFile.empty())
        return copy.kind == level::RecoveryKind::Unsaved ? "a level never saved" : "-";
    std::vector<unsigned char> onDisk;
    try {
        // A file that cannot be read is reported in the listing text instead of thrown, so one bad
        // file does not stop the whole list.
        onDisk = level::ReadWholeFile(copy.levelFile);
    } catch (const level::IoError& error) {
        return "file: " + std::string(error.what());
    }
    // Cells are compared only when both sides are exactly the level file size; otherwise only byte
    // equality is reported.
    if (onDisk.size() != level::kLevelFileSize || copy.content.size() != level::kLevelFileSize)
        return onDisk == copy.content ? "the same bytes as the file" : "not comparable by cells";
    const level::LevelGrid fileCells =
        level::DecodeLevel(std::span<const unsigned char, level::kLevelFileSize>(
            onDisk.data(), level::kLevelFileSize));
    const std::size_t changed = level::ChangedCells(fileCells, copy.cells()).size();
    return std::to_string(changed) + (changed == 1 ? " cell" : " cells") + " changed";
}

std::size_t CopyNumber(const std::string& text, std::size_t count) {
    std::size_t number = 0;
    // For an unsigned type from_chars takes no sign or space, and end must reach the text's end,
    // so "2x" and "+2" fail; 0 is refused as numbering starts at 1.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number == 0)
        throw UsageError{"'" + text + "' is not a copy's number"};
    if (number > count)
        throw Failure{kFailure,
                      "no recovery copy " + text + " (there are " + std::to_string(count) + ")"};
    // Turns the 1-based number into an index: copy 1 is index 0, the oldest.
    return number - 1;
}

} // namespace

int Recover(std::span<const std::string> words) {
    constexpr Option kOptions[] = {Option::Output, Option::Restore, Option::Drop};
    const Arguments arguments = Parse(words, kOptions);
    ExpectOperands(arguments, 0, "");
    if (arguments.restore && arguments.drop)
        throw UsageError{"--restore and --drop go one at a time"};
    if (arguments.output && !arguments.restore)
        throw UsageError{"-o goes with --restore"};
    const std::filesystem::path folder = level::RecoveryFolder();
    // The list is read once, and the number given on the command line indexes into it.
    const std::vector<level::StoredRecoveryCopy> copies = level::ListRecoveryCopies(folder);

    if (arguments.restore) {
        const std::string& output = RequiredOutput(arguments);
        const level::StoredRecoveryCopy& chosen =
            copies[CopyNumber(*arguments.restore, copies.size())];
        // A copy that failed to load keeps only its path and damage text, so there is nothing to
        // restore.
        if (!chosen.copy)
            throw Failure{kFailure, "recovery copy " + *arguments.restore + " is damaged (" +
                                        chosen.damage + ")"};
        WriteOutput(output, chosen.copy->content);
        return kSuccess;
    }
    if (arguments.drop) {
        const level::StoredRecoveryCopy& chosen =
            copies[CopyNumber(*arguments.drop, copies.size())];
        if (chosen.editorRunning)
            throw Failure{kFailure, "recovery copy " + *arguments.drop +
                                        " belongs to an editor still running"};
        std::error_code failed;
        // The error_code overload reports a failure in failed instead of throwing, so the message
        // can carry the path.
        std::filesystem::remove(chosen.path, failed);
        if (failed)
            throw Failure{kTrouble, TextOfPath(chosen.path) + ": " + failed.message()};
        // The lock file, when there is one, is removed only after the copy itself is gone.
        if (chosen.lock)
            std::filesystem::remove(*chosen.lock, failed);
        return kSuccess;
    }

    std::string listing;
    // An empty list still writes one line naming the folder searched.
    if (copies.empty())
        listing = "No recovery copies in " + TextOfPath(folder) + "\n";
    for (std::size_t index = 0; index < copies.size(); ++index) {
        const level::StoredRecoveryCopy& stored = copies[index];
        // Each line is tab-separated: number, state, file or name, time written and change against
        // disk; a damaged copy gives its path and damage instead.
        listing += std::to_string(index + 1) + "\t";
        if (!stored.copy) {
            listing += "damaged\t" + TextOfPath(stored.path) + "\t" + stored.damage + "\n";
            continue;
        }
        const level::RecoveryCopy& copy = *stored.copy;
        listing += copy.kind == level::RecoveryKind::Unsaved
                       ? (stored.editorRunning ? "unsaved (editor running)" : "unsaved")
                       : "replaced by a save";
        listing += '\t';
        if (copy.levelFile.empty())
            listing.append("(no file) ").append(copy.nameField);
        else
            listing.append(copy.levelFile);
        listing.append("\t").append(level::LocalTimeText(copy.writtenAt));
        listing.append("\t").append(ChangeAgainstDisk(copy)).append("\n");
    }
    WriteStandardOutput(listing);
    return kSuccess;
}

} // namespace tool
