/*
 * Reads and writes the commands' files and standard streams, turning level::IoError and allocation
 * failures into a Failure that names the file as DisplayName shows it. Input is read up to a byte
 * limit and refused beyond it. Named outputs go through level::SaveFile, whose write comes before
 * its commit, and OutputFiles keeps several written SaveFiles until commit() puts them in place
 * one after another.
 */
#include "tool/ToolFiles.h"

#include "level/FileContents.h"
#include "level/IoError.h"
#include "level/LevelFile.h"
#include "level/PathName.h"
#include "level/SaveFile.h"
#include "level/TextExcerpt.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <system_error>

namespace tool {

namespace {

// Asks fread for at most limit + 1 - size bytes, so the loop stops once exactly one byte past the
// limit is held, which is enough for ReadInput to refuse it: with limit 10, an 11-byte read ends
// the loop. A zero return also ends it, at end of input or on an error, and ferror tells these
// apart.
std::vector<unsigned char> ReadStandardInput(std::size_t limit) {
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    std::size_t got = 0;
    while (bytes.size() <= limit &&
           (got = std::fread(buffer, 1, std::min(sizeof buffer, limit + 1 - bytes.size()), stdin)) >
               0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    if (std::ferror(stdin))
        throw Failure{kTrouble, "(standard input): read error"};
    return bytes;
}

} // namespace

std::string DisplayName(std::string_view name) {
    return name == kStandardStream ? "(standard input)" : level::Escaped(name);
}

std::vector<unsigned char> ReadInput(const std::string& name, std::size_t limit) {
    std::vector<unsigned char> bytes;
    try {
        if (name == kStandardStream)
            bytes = ReadStandardInput(limit);
        else if (auto read = level::ReadWholeFileUpTo(name, limit))
            bytes = std::move(*read);
        else
            throw Failure{kTrouble, DisplayName(name) + ": too large"};
    } catch (const level::IoError& error) {
        throw Failure{kTrouble, DisplayName(name) + ": " + error.what()};
    } catch (const std::bad_alloc&) {
        throw Failure{kTrouble, DisplayName(name) + ": out of memory"};
    }
    // Standard input can come back with limit + 1 bytes, so the size is checked here for both
    // kinds of input.
    if (bytes.size() > limit)
        throw Failure{kTrouble, DisplayName(name) + ": too large"};
    return bytes;
}

void RefuseOutputOverInput(const std::string& output, std::span<const std::string> inputs) {
    if (output == kStandardStream)
        return;
    for (const std::string& input : inputs) {
        // The error_code overload of equivalent returns false instead of throwing when a path does
        // not exist, as with an output not yet written; the plain comparison before it catches two
        // equal names first.
        std::error_code error;
        if (input != kStandardStream &&
            (input == output || std::filesystem::equivalent(level::PathOfName(output),
                                                            level::PathOfName(input), error)))
            throw Failure{kTrouble,
                          DisplayName(output) + ": is also an input; write the output elsewhere"};
    }
}

std::string SizeProblem(std::size_t size) {
    return std::to_string(size) + " bytes, not 1056";
}

level::LevelGrid ReadLevel(const std::string& name, int status) {
    const std::vector<unsigned char> bytes = ReadInput(name, kLevelInputLimit);
    if (bytes.size() != level::kLevelFileSize)
        throw Failure{status, DisplayName(name) + ": " + SizeProblem(bytes.size())};
    // The size check above is what makes the fixed-extent span valid.
    return level::DecodeLevel(
        std::span<const unsigned char, level::kLevelFileSize>(bytes.data(), level::kLevelFileSize));
}

// The flush makes a buffered write error appear now, with a message, rather than being lost at
// exit.
void WriteStandardOutput(std::span<const unsigned char> bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
        std::fflush(stdout) != 0)
        throw Failure{kTrouble, "(standard output): write error"};
}

void WriteStandardOutput(std::string_view text) {
    WriteStandardOutput(std::span<const unsigned char>(
        reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

void WriteOutput(const std::string& name, std::span<const unsigned char> bytes) {
    if (name == kStandardStream)
        return WriteStandardOutput(bytes);
    try {
        level::SaveFile file(name, level::SystemFileSystem());
        file.write(bytes);
        file.commit();
    } catch (const level::IoError& error) {
        throw Failure{kTrouble, DisplayName(name) + ": " + error.what()};
    }
}

void WriteOutput(const std::string& name, std::string_view text) {
    WriteOutput(name, std::span<const unsigned char>(
                          reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

OutputFiles::OutputFiles() = default;
OutputFiles::~OutputFiles() = default;

// The file is written but not committed; it joins m_files only once its bytes are written.
void OutputFiles::add(const std::string& name, std::span<const unsigned char> bytes) {
    try {
        auto file = std::make_unique<level::SaveFile>(name, level::SystemFileSystem());
        file->write(bytes);
        m_files.emplace_back(name, std::move(file));
    } catch (const level::IoError& error) {
        throw Failure{kTrouble, DisplayName(name) + ": " + error.what()};
    }
}

void OutputFiles::add(const std::string& name, std::string_view text) {
    add(name, std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(text.data()),
                                             text.size()));
}

// Commits in the order the files were added; when one throws, the files before it are already
// under their names and m_files keeps every entry.
void OutputFiles::commit() {
    for (auto& [name, file] : m_files) {
        try {
            file->commit();
        } catch (const level::IoError& error) {
            throw Failure{kTrouble, DisplayName(name) + ": " + error.what()};
        }
    }
    m_files.clear();
}

void WriteLevel(const std::string& name, const level::LevelGrid& grid) {
    if (name == kStandardStream)
        return WriteStandardOutput(level::EncodeLevel(grid));
    try {
        level::SaveLevel(name, grid);
    } catch (const level::IoError& error) {
        throw Failure{kTrouble, DisplayName(name) + ": " + error.what()};
    }
}

std::string CellPlace(level::CellIndex cell) {
    return level::RowAndColumn(cell) + ", cell " + std::to_string(cell);
}

} // namespace tool
