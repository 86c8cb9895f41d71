// The files and standard streams the commands read and write, the exit statuses they end with
// and the failures that carry a message for standard error. "-" names standard input or output.
#pragma once

#include "level/LevelGrid.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// "(standard input)" for "-", else the name.
std::string DisplayName(std::string_view name);

// The bytes of a file, or of standard input for "-"; a file that cannot be read is a Failure
// (kTrouble) carrying the editor's message for it.
std::vector<unsigned char> ReadInput(const std::string& name);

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

// Saves the level with the editor's save ("-": its bytes to standard output).
void WriteLevel(const std::string& name, const level::LevelGrid& grid);

// "row R, column C, cell I", rows and columns from 1.
std::string CellPlace(level::CellIndex cell);

} // namespace tool
