// The files and standard streams the commands read and write, the exit statuses they end with
// and the failures that carry a message for standard error. "-" names standard input or output.
#pragma once

#include "level/LevelGrid.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace level {
class SaveFile;
}

namespace tool {

inline constexpr char kProgram[] = "pelkar-level";
inline constexpr std::string_view kStandardStream = "-";

// Exit statuses shared by every command.
inline constexpr int kSuccess = 0;
// A level that is not good, levels that differ, text or a map that is not a level.
inline constexpr int kFailure = 1;
// A usage error, a file that cannot be read or written.
inline constexpr int kTrouble = 2;

// A failure with the exit status it ends the program with; the message goes to standard error.
struct Failure {
    int status;
    std::string message;
};

// "(standard input)" for "-", else the name with its control characters escaped (a line break
// as \n, an escape as \x1b): what messages, reports and tables show of a file name.
std::string DisplayName(std::string_view name);

// The most bytes each kind of input is read to: no level, level text, map, CSV file or tileset
// is ever near them, and a file beyond them is refused unread.
inline constexpr std::size_t kLevelInputLimit = 64 * 1024;  // a level is 1,056 bytes
inline constexpr std::size_t kTextInputLimit = 1024 * 1024; // level text, comments included
inline constexpr std::size_t kMapInputLimit = 1024 * 1024;  // TMX, JSON and CSV maps, tilesets

// The bytes of a file, or of standard input for "-"; a file that cannot be read is a Failure
// (kTrouble) carrying the editor's message for it, and so is one of more than `limit` bytes
// ("NAME: too large") or one there is no memory for ("NAME: out of memory").
std::vector<unsigned char> ReadInput(const std::string& name, std::size_t limit);

// A Failure (kTrouble) when `output` names the same file as one of `inputs` (standard streams
// aside), so that a command never writes over what it reads.
void RefuseOutputOverInput(const std::string& output, std::span<const std::string> inputs);

// "N bytes, not 1056".
std::string SizeProblem(std::size_t size);

// The level a file holds; a file of any other size than a level's is a Failure with `status`.
level::LevelGrid ReadLevel(const std::string& name, int status);

// Throws Failure (kTrouble) when standard output cannot take the bytes.
void WriteStandardOutput(std::span<const unsigned char> bytes);
void WriteStandardOutput(std::string_view text);

// Replaces the file whole or not at all, as the editor saves levels ("-": standard output).
void WriteOutput(const std::string& name, std::span<const unsigned char> bytes);
void WriteOutput(const std::string& name, std::string_view text);

// Files that are written together or not at all: add() checks each target and writes its bytes
// to a temporary file beside it, and only commit() puts them under their names, in the order they
// were added. A failure before then leaves every target as it was. Files only, no "-".
class OutputFiles {
public:
    OutputFiles();
    ~OutputFiles();
    void add(const std::string& name, std::span<const unsigned char> bytes);
    void add(const std::string& name, std::string_view text);
    void commit();

private:
    std::vector<std::pair<std::string, std::unique_ptr<level::SaveFile>>> m_files;
};

// Saves the level with the editor's save ("-": its bytes to standard output).
void WriteLevel(const std::string& name, const level::LevelGrid& grid);

// "row R, column C, cell I", rows and columns from 1.
std::string CellPlace(level::CellIndex cell);

} // namespace tool
