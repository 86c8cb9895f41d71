#include "tool/ToolFiles.h"

#include "level/FileContents.h"
#include "level/IoError.h"
#include "level/LevelFile.h"
#include "level/SaveFile.h"

#include <cstdio>

namespace tool {

namespace {

std::vector<unsigned char> ReadStandardInput() {
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    if (std::ferror(stdin))
        throw Failure{kTrouble, "(standard input): read error"};
    return bytes;
}

} // namespace

std::string DisplayName(std::string_view name) {
    return name == kStandardStream ? "(standard input)" : std::string(name);
}

std::vector<unsigned char> ReadInput(const std::string& name) {
    if (name == kStandardStream)
        return ReadStandardInput();
    try {
        return level::ReadWholeFile(name);
    } catch (const level::IoError& error) {
        throw Failure{kTrouble, name + ": " + error.what()};
    }
}

std::string SizeProblem(std::size_t size) {
    return std::to_string(size) + " bytes, not 1056";
}

level::LevelGrid ReadLevel(const std::string& name, int status) {
    const std::vector<unsigned char> bytes = ReadInput(name);
    if (bytes.size() != level::kLevelFileSize)
        throw Failure{status, DisplayName(name) + ": " + SizeProblem(bytes.size())};
    return level::DecodeLevel(
        std::span<const unsigned char, level::kLevelFileSize>(bytes.data(), level::kLevelFileSize));
}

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
        throw Failure{kTrouble, name + ": " + error.what()};
    }
}

void WriteOutput(const std::string& name, std::string_view text) {
    WriteOutput(name, std::span<const unsigned char>(
                          reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

void WriteLevel(const std::string& name, const level::LevelGrid& grid) {
    if (name == kStandardStream)
        return WriteStandardOutput(level::EncodeLevel(grid));
    try {
        level::SaveLevel(name, grid);
    } catch (const level::IoError& error) {
        throw Failure{kTrouble, name + ": " + error.what()};
    }
}

std::string CellPlace(level::CellIndex cell) {
    return level::RowAndColumn(cell) + ", cell " + std::to_string(cell);
}

} // namespace tool
