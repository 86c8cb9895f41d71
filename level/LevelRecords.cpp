// The level file's records and the parts of LevelFile.h that make no system call of their own;
// LoadLevel itself is in LevelFile.cpp (POSIX) and LevelFileWindows.cpp.
#include "level/LevelRecords.h"

#include "level/SaveFile.h"

#include <cstdint>

namespace level {

void Apply(std::span<const unsigned char, kLevelFileSize> bytes, std::size_t count,
           LevelGrid& grid) {
    const auto cells = grid.cells();
    // offset / kRecordSize picks the cell and offset % kRecordSize picks the byte within it,
    // lowest-order first, the same order EncodeLevel writes.
    for (std::size_t offset = 0; offset < count; ++offset) {
        const std::size_t index = offset / kRecordSize;
        const unsigned shift = 8 * (offset % kRecordSize);
        auto value = static_cast<std::uint32_t>(cells[index]);
        // Clears the target byte and ORs in the file byte, leaving the cell's other bytes as they
        // were.
        value = (value & ~(std::uint32_t{0xFF} << shift)) | (std::uint32_t{bytes[offset]} << shift);
        cells[index] = static_cast<TileType>(value);
    }
}

LevelFileBytes EncodeLevel(const LevelGrid& grid) {
    LevelFileBytes bytes;
    std::size_t offset = 0;
    for (const TileType cell : grid.cells()) {
        const auto value = static_cast<std::uint32_t>(cell);
        for (std::size_t byte = 0; byte < kRecordSize; ++byte) {
            // Writes the value's bytes lowest first, the order Apply reads them back in.
            bytes[offset++] = static_cast<unsigned char>(value >> (8 * byte));
        }
    }
    return bytes;
}

LevelGrid DecodeLevel(std::span<const unsigned char, kLevelFileSize> bytes) {
    LevelGrid grid;
    // A full count on a fresh grid overwrites every byte of every cell.
    Apply(bytes, bytes.size(), grid);
    return grid;
}

// Both overloads forward to the versions that take a FileSystem, passing the system's, so callers
// can pass another.
void LoadLevel(const std::string& fileName, LevelGrid& grid) {
    LoadLevel(fileName, grid, SystemFileSystem());
}

void SaveLevel(const std::string& fileName, const LevelGrid& grid) {
    SaveLevel(fileName, grid, SystemFileSystem());
}

void SaveLevel(const std::string& fileName, const LevelGrid& grid, FileSystem& fileSystem) {
    const LevelFileBytes bytes = EncodeLevel(grid);
    // The bytes are encoded first; the file is then written and committed, in that order.
    SaveFile file(fileName, fileSystem);
    file.write(bytes);
    file.commit();
}

} // namespace level
