// Helpers for tests that run the level code against real files: a temporary folder that is
// removed afterwards, whole-file reads and writes, and a look at what the process has open.
#pragma once

#include "LevelFileBytes.h"
#include "TemporaryFolder.h"
#include "level/LevelGrid.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace level::test {

using Bytes = std::vector<unsigned char>;

using TemporaryFolder = testsupport::TemporaryFolder;

// Makes the folder current for the lifetime of the object, then goes back.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::filesystem::path& folder);
    ~CurrentFolder();
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::filesystem::path m_previous;
};

void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);

// The names in a folder (hidden ones included), sorted.
std::vector<std::string> Entries(const std::filesystem::path& folder);

// The code of the IoError that action throws, or 0 when it throws none.
int ErrorCodeOf(const std::function<void()>& action);

// How many file descriptors the process has open.
int OpenDescriptorCount();

// A grid where every cell holds a different value, so that any cell that changes shows.
LevelGrid NumberedGrid(TileType first = 1000);

using testsupport::LevelBytes;

// Bytes 0, 1, 2, ... wrapping at 251, so that neighbouring records differ.
Bytes CountingBytes(std::size_t size);

} // namespace level::test
