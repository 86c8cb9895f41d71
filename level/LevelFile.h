// The level file: 264 records, one per cell in CellIndex order, each the cell's TileType as a
// signed 32-bit little-endian integer; 1056 bytes, no header. These functions move a whole
// LevelGrid to and from such a file. File names are used exactly as given (no extension is added
// or required); a bare name resolves against the current folder.
#pragma once

#include "level/FileSystem.h"
#include "level/LevelGrid.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>

namespace level {

inline constexpr std::size_t kRecordSize = 4;
inline constexpr std::size_t kLevelFileSize = kCellCount * kRecordSize;

using LevelFileBytes = std::array<unsigned char, kLevelFileSize>;

// The file's bytes for the cells, and the cells for a file's bytes.
LevelFileBytes EncodeLevel(const LevelGrid& grid);
LevelGrid DecodeLevel(std::span<const unsigned char, kLevelFileSize> bytes);

// Reads the first 1056 bytes of an existing file into the cells, in order. The file is opened for
// reading and writing, so a read-only file cannot be loaded. Throws IoError: 2 for a missing file,
// 3 for an empty name or a loop of symbolic links, 5 for a read-only file or anything that is
// not a regular file (never blocking on a pipe or device). A file shorter than 1056 bytes fills the
// cells it covers, the one to three bytes of an incomplete last record replacing that cell's
// low-order bytes, leaves the other cells as they were, and then throws 100.
void LoadLevel(const std::string& fileName, LevelGrid& grid);

// The cells of an existing file, read as LoadLevel reads them and refused as it refuses it (the
// same IoError codes, and 100 for a file shorter than 1056 bytes), whatever its length. For a
// file another program writes: it is opened for reading only, so that watching it tells of no
// write of this one's.
LevelGrid ReadLevel(const std::string& fileName, FileSystem& fileSystem = SystemFileSystem());

// Writes all cells to the file, replacing it whole or not at all (see SaveFile). Throws IoError:
// 3 for an empty name or a loop of symbolic links, 5 for a read-only file, anything that is not
// a regular file or the running program's own file, 101 when the disk is full; the old file is
// then unchanged.
void SaveLevel(const std::string& fileName, const LevelGrid& grid);

// The same, making their system calls through the given seam.
void LoadLevel(const std::string& fileName, LevelGrid& grid, FileSystem& fileSystem);
void SaveLevel(const std::string& fileName, const LevelGrid& grid, FileSystem& fileSystem);

} // namespace level
