/*
 * Supports the level tests with whole-file binary I/O, a folder listing in a fixed order, the code
 * of a thrown IoError and a count of the process's open descriptors. CurrentFolder records the
 * working folder before switching to the given one and restores it on destruction, so relative
 * paths in a test resolve inside that folder only while the object lives. The two grid and byte
 * generators fill every position with a value that differs from its neighbours, so a misplaced
 * cell or byte shows up in a comparison.
 */
#include "TestSupport.h"

#include "level/IoError.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace level::test {

// The previous folder is read before the switch. If the switch throws, for example because the
// folder does not exist, the object is never built and no restore runs.
CurrentFolder::CurrentFolder(const std::filesystem::path& folder)
    : m_previous(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

CurrentFolder::~CurrentFolder() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing. If the old folder has vanished,
    // the process simply stays where it is.
    std::filesystem::current_path(m_previous, ignored);
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    // Truncating means a longer file from an earlier test leaves no tail after the new bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // One check covers both a failed open and a failed write, because writing to a stream that did
    // not open leaves it failed too.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    // istreambuf_iterator copies every byte unformatted, whitespace included. An empty file gives
    // an empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives no fixed order, so the names are sorted to make results comparable
    // across runs.
    std::ranges::sort(names);
    return names;
}

int ErrorCodeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const IoError& error) {
        // Only IoError is caught here; any other exception passes through to the test.
        return error.code();
    }
    return 0;
}

int OpenDescriptorCount() {
    int count = 0;
    // On Linux, /proc/self/fd lists one entry per open descriptor. The count is meant to be
    // compared between two calls, not read on its own.
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

LevelGrid NumberedGrid(TileType first) {
    LevelGrid grid;
    for (CellIndex index = 0; index < kCellCount; ++index) {
        grid.setCell(index, first + index);
    }
    return grid;
}

Bytes CountingBytes(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // For example, index 250 holds 250, index 251 holds 0 and index 252 holds 1.
        bytes[i] = static_cast<unsigned char>(i % 251);
    }
    return bytes;
}

} // namespace level::test
