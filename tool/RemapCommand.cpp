// remap: tile types changed across many levels at once. Every pair FROM=TO is applied to the
// cells as they were read, so that 3=4,4=3 swaps the two types. All files or none: every file is
// read and checked, and every one that changes is written beside its target, before the first
// is put under its name.
#include "level/IoError.h"
#include "level/LevelFile.h"
#include "level/LevelFolder.h"
#include "level/PathName.h"
#include "level/SaveFile.h"
#include "tool/BatchSync.h"
#include "tool/CommandLine.h"
#include "tool/Commands.h"
#include "tool/ProjectFiles.h"
#include "tool/ToolFiles.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

namespace tool {

namespace {

// One side of a pair: a type by its number, or a name for the project file to give its number.
struct TypeWord {
    std::optional<level::TileType> number;
    std::string name;
};

struct Pair {
    TypeWord from;
    TypeWord to;
};

TypeWord ReadTypeWord(std::string_view word, std::string_view pair) {
    if (word.empty())
        throw UsageError{"invalid pair '" + std::string(pair) + "': a type is missing"};
    // A signed number is a number still, never a name.
    const std::string_view digits =
        word.front() == '-' || word.front() == '+' ? word.substr(1) : word;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return {std::nullopt, std::string(word)};
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || digits != word ||
        !level::IsTileType(value))
        throw UsageError{"'" + std::string(word) + "' is not a tile type (0 to 4)"};
    return {value, {}};
}

// "FROM=TO[,FROM=TO...]".
std::vector<Pair> ReadPairs(std::string_view text) {
    std::vector<Pair> pairs;
    while (true) {
        const std::size_t comma = std::min(text.find(','), text.size());
        const std::string_view pair = text.substr(0, comma);
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos)
            throw UsageError{"invalid pair '" + std::string(pair) + "': FROM=TO expected"};
        pairs.push_back({ReadTypeWord(pair.substr(0, equals), pair),
                         ReadTypeWord(pair.substr(equals + 1), pair)});
        if (comma == text.size())
            return pairs;
        text.remove_prefix(comma + 1);
    }
}

// The type a word names for the level `file`: its number, or the number the project file
// beside the level gives the name.
level::TileType TypeOf(const TypeWord& word, const std::string& file, ProjectFiles& projects) {
    if (word.number)
        return *word.number;
    const level::ProjectFile* project = projects.beside(file);
    if (!project)
        throw Failure{kTrouble, DisplayName(file) + ": tile type '" + word.name +
                                    "' is not a number and there is no " + level::kProjectFileName +
                                    " beside it to name it"};
    for (const auto& [type, name] : project->tileNames)
        if (name == word.name && level::IsTileType(type))
            return type;
    throw Failure{kTrouble,
                  level::NameOfPath(project->path) + ": no tile type is named '" + word.name + "'"};
}

// What each value becomes for the level `file`; values of no pair stay.
std::array<level::TileType, level::kTileTypeCount>
ReplacementsFor(const std::vector<Pair>& pairs, const std::string& file, ProjectFiles& projects) {
    std::array<level::TileType, level::kTileTypeCount> replacement{};
    std::array<bool, level::kTileTypeCount> given{};
    for (level::TileType type = 0; type < level::kTileTypeCount; ++type)
        replacement[type] = type;
    for (const Pair& pair : pairs) {
        const level::TileType from = TypeOf(pair.from, file, projects);
        const level::TileType to = TypeOf(pair.to, file, projects);
        if (given[from] && replacement[from] != to)
            throw UsageError{"tile type " + std::to_string(from) + " is given two new types"};
        given[from] = true;
        replacement[from] = to;
    }
    return replacement;
}

struct Remapped {
    std::string file;
    level::LevelGrid grid;
    int changed = 0;
};

// "the files" with a folder standing for its level files (.pkr).
std::vector<std::string> RemapFiles(std::span<const std::string> operands) {
    for (const std::string& operand : operands)
        if (operand == kStandardStream)
            throw UsageError{"remap writes the files it reads: standard input cannot be one"};
    return LevelFilesOf(operands);
}

// The editor's save for many files at once: where the system can, the data of all of them reach
// the disk in one sync of their file systems before any is renamed into place, and each folder
// is synced once after all the renames; elsewhere each file syncs as the editor's save does.
class BatchFileSystem : public level::FileSystem {
public:
    int fsync(int descriptor) override {
        return m_batched ? 0 : level::FileSystem::fsync(descriptor);
    }
    void syncFolder(const char* folder) override {
        if (m_batched)
            m_folders.insert(folder);
        else
            level::FileSystem::syncFolder(folder);
    }
    // Before the renames.
    void syncData(const std::vector<const Remapped*>& files) {
        if (!m_batched)
            return;
        std::set<std::string> folders;
        for (const Remapped* file : files) {
            const std::string folder =
                level::NameOfPath(level::PathOfName(file->file).parent_path());
            if (folders.insert(folder.empty() ? "." : folder).second &&
                !SyncFileSystemOf(folder.empty() ? "." : folder))
                throw Failure{kTrouble, folder + ": cannot bring the files to the disk: " +
                                            std::strerror(errno) + "; nothing written"};
        }
    }
    // After them.
    void syncFolders() {
        for (const std::string& folder : m_folders)
            level::FileSystem::syncFolder(folder.c_str());
    }

private:
    bool m_batched = CanSyncFileSystems();
    std::set<std::string> m_folders;
};

} // namespace

int Remap(std::span<const std::string> words) {
    constexpr Option kOptions[] = {Option::DryRun};
    const Arguments arguments = Parse(words, kOptions);
    if (arguments.operands.empty())
        throw UsageError{"missing FROM=TO operand"};
    if (arguments.operands.size() < 2)
        throw UsageError{"missing level file or folder operand"};
    const std::vector<Pair> pairs = ReadPairs(arguments.operands.front());
    const std::vector<std::string> files =
        RemapFiles(std::span<const std::string>(arguments.operands).subspan(1));

    // Every file read and checked before any is written.
    ProjectFiles projects;
    std::vector<Remapped> levels;
    std::string problems;
    for (const std::string& file : files) {
        std::vector<unsigned char> bytes;
        try {
            bytes = ReadInput(file, kLevelInputLimit);
        } catch (const Failure& failure) {
            problems += std::string(kProgram) + ": " + failure.message + "\n";
            continue;
        }
        if (bytes.size() != level::kLevelFileSize) {
            problems +=
                std::string(kProgram) + ": " + file + ": " + SizeProblem(bytes.size()) + "\n";
            continue;
        }
        Remapped remapped{file,
                          level::DecodeLevel(std::span<const unsigned char, level::kLevelFileSize>(
                              bytes.data(), level::kLevelFileSize))};
        const auto replacement = ReplacementsFor(pairs, file, projects);
        for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell) {
            const level::TileType value = remapped.grid.cell(cell);
            if (!level::IsTileType(value)) {
                problems += std::string(kProgram) + ": " + file + ": " + CellPlace(cell) + ": " +
                            std::to_string(value) + " is not a tile type (0 to 4)\n";
                continue;
            }
            if (replacement[value] != value) {
                remapped.grid.setCell(cell, replacement[value]);
                ++remapped.changed;
            }
        }
        levels.push_back(std::move(remapped));
    }
    if (!problems.empty()) {
        std::fputs(problems.c_str(), stderr);
        throw Failure{kTrouble, "nothing written"};
    }
    if (arguments.dryRun) {
        std::string report;
        for (const Remapped& remapped : levels)
            report += remapped.file + ": " + std::to_string(remapped.changed) +
                      (remapped.changed == 1 ? " cell" : " cells") + " would change\n";
        WriteStandardOutput(report);
        return kSuccess;
    }
    // Each changed level written beside its file, which checks that the file can be replaced,
    // before the first is put under its name.
    std::vector<const Remapped*> changed;
    for (const Remapped& remapped : levels)
        if (remapped.changed > 0)
            changed.push_back(&remapped);
    AllowOpenFiles(changed.size());
    BatchFileSystem fileSystem;
    std::vector<std::unique_ptr<level::SaveFile>> saves;
    for (const Remapped* remapped : changed) {
        try {
            saves.push_back(std::make_unique<level::SaveFile>(remapped->file, fileSystem));
            saves.back()->write(level::EncodeLevel(remapped->grid));
        } catch (const level::IoError& error) {
            throw Failure{kTrouble, remapped->file + ": " + error.what() + "; nothing written"};
        }
    }
    fileSystem.syncData(changed);
    for (std::size_t index = 0; index < saves.size(); ++index) {
        try {
            saves[index]->commit();
        } catch (const level::IoError& error) {
            throw Failure{kTrouble, changed[index]->file + ": " + error.what()};
        }
    }
    fileSystem.syncFolders();
    return kSuccess;
}

} // namespace tool
