// Fuzz entry point for reading level files: any byte string, stored as a file, is loaded into a
// grid; the result must match the file's records and the rules for files that are cut short,
// and saving what was loaded must give back the first 1056 bytes.
#include "TemporaryFolder.h"
#include "level/FileSystem.h"
#include "level/IoError.h"
#include "level/LevelFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Syncing to disk proves nothing here and would make each run slow.
struct NoSyncFileSystem : level::FileSystem {
    int fsync(int) override { return 0; }
};

// The scratch folder of the run; libFuzzer ends a timed run with exit(), which removes it.
const std::string& WorkFolder() {
    static const testsupport::TemporaryFolder folder("level-fuzz");
    static const std::string path = folder.path().string();
    return path;
}

void Store(const std::string& path, const std::uint8_t* data, std::size_t size) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0 || ::write(descriptor, data, size) != static_cast<ssize_t>(size)) {
        std::abort();
    }
    ::close(descriptor);
}

std::vector<std::uint8_t> Contents(const std::string& path) {
    std::vector<std::uint8_t> bytes(level::kLevelFileSize + 1);
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t got = descriptor < 0 ? -1 : ::read(descriptor, bytes.data(), bytes.size());
    if (got < 0) {
        std::abort();
    }
    ::close(descriptor);
    bytes.resize(static_cast<std::size_t>(got));
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string input = WorkFolder() + "/input.pkr";
    static const std::string output = WorkFolder() + "/output.pkr";
    static NoSyncFileSystem fileSystem;
    Store(input, data, size);

    // Every byte of the start value is 0x5A, so a cell the file does not reach shows.
    level::LevelGrid grid;
    for (auto& cell : grid.cells()) {
        cell = 0x5A5A5A5A;
    }
    int code = 0;
    try {
        level::LoadLevel(input, grid, fileSystem);
    } catch (const level::IoError& error) {
        code = error.code();
    }
    const bool complete = size >= level::kLevelFileSize;
    if (code != (complete ? 0 : level::kReadBeyondEndOfFile)) {
        __builtin_trap();
    }

    // Byte i of the saved grid is byte i of the file where the file has it, 0x5A elsewhere.
    level::SaveLevel(output, grid, fileSystem);
    const std::vector<std::uint8_t> saved = Contents(output);
    if (saved.size() != level::kLevelFileSize) {
        __builtin_trap();
    }
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (saved[i] != (i < size ? data[i] : 0x5A)) {
            __builtin_trap();
        }
    }
    return 0;
}
