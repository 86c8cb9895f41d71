#include "level/LevelFile.h"

#include "level/FileRules.h"
#include "level/IoError.h"
#include "level/SaveFile.h"
#include "level/UniqueHandle.h"

#include <cstdint>

namespace level {

namespace {

// Puts the first count bytes of a file into the cells as if each record had been read straight
// into its cell: a cell whose record is cut short gets only its low-order bytes replaced.
void Apply(std::span<const unsigned char, kLevelFileSize> bytes, std::size_t count,
           LevelGrid& grid) {
    const auto cells = grid.cells();
    for (std::size_t offset = 0; offset < count; ++offset) {
        const std::size_t index = offset / kRecordSize;
        const unsigned shift = 8 * (offset % kRecordSize);
        auto value = static_cast<std::uint32_t>(cells[index]);
        value = (value & ~(std::uint32_t{0xFF} << shift)) | (std::uint32_t{bytes[offset]} << shift);
        cells[index] = static_cast<TileType>(value);
    }
}

void LoadFrom(const std::string& fileName, Access access, LevelGrid& grid, FileSystem& fileSystem) {
    struct stat status {};
    FileDescriptor file = OpenExisting(fileName, access, fileSystem, status);
    RequireWritableRegularFile(status);

    // The whole level in one read; only partial reads and signals make it loop.
    LevelFileBytes bytes;
    std::size_t count = 0;
    int readError = 0;
    while (count < bytes.size()) {
        const ssize_t got = fileSystem.read(file.get(), bytes.data() + count, bytes.size() - count);
        if (got > 0) {
            count += static_cast<std::size_t>(got);
        } else if (got == 0) {
            break;
        } else if (const SystemError error = fileSystem.lastError(); !error.interrupted) {
            readError = error.code;
            break;
        }
    }
    if (const int err = file.close(); err != 0 && readError == 0) {
        readError = IoCodeFromErrno(err);
    }

    // What was read before a failure has reached its cells, as it would record by record.
    Apply(bytes, count, grid);
    if (readError != 0) {
        throw IoError(readError);
    }
    if (count < bytes.size()) {
        throw IoError(kReadBeyondEndOfFile);
    }
}

} // namespace

LevelFileBytes EncodeLevel(const LevelGrid& grid) {
    LevelFileBytes bytes;
    std::size_t offset = 0;
    for (const TileType cell : grid.cells()) {
        const auto value = static_cast<std::uint32_t>(cell);
        for (std::size_t byte = 0; byte < kRecordSize; ++byte) {
            bytes[offset++] = static_cast<unsigned char>(value >> (8 * byte));
        }
    }
    return bytes;
}

LevelGrid DecodeLevel(std::span<const unsigned char, kLevelFileSize> bytes) {
    LevelGrid grid;
    Apply(bytes, bytes.size(), grid);
    return grid;
}

void LoadLevel(const std::string& fileName, LevelGrid& grid) {
    LoadLevel(fileName, grid, SystemFileSystem());
}

void LoadLevel(const std::string& fileName, LevelGrid& grid, FileSystem& fileSystem) {
    LoadFrom(fileName, Access::ReadWrite, grid, fileSystem);
}

LevelGrid ReadLevel(const std::string& fileName, FileSystem& fileSystem) {
    LevelGrid grid;
    LoadFrom(fileName, Access::Read, grid, fileSystem);
    return grid;
}

void SaveLevel(const std::string& fileName, const LevelGrid& grid) {
    SaveLevel(fileName, grid, SystemFileSystem());
}

void SaveLevel(const std::string& fileName, const LevelGrid& grid, FileSystem& fileSystem) {
    const LevelFileBytes bytes = EncodeLevel(grid);
    SaveFile file(fileName, fileSystem);
    file.write(bytes);
    file.commit();
}

} // namespace level
