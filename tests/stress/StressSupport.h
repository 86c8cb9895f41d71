// Helpers shared by the long randomised runs: a scratch folder that is removed afterwards, the
// seed that makes a run repeatable, and whole-file bytes.
#pragma once

#include "LevelFileBytes.h"
#include "TemporaryFolder.h"
#include "level/LevelGrid.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace stress {

using Bytes = std::vector<unsigned char>;

// The variable that replays a run: PELKAR_SEED=<number printed by the failing run>.
inline constexpr char kSeedVariable[] = "PELKAR_SEED";

// The seed from PELKAR_SEED, or a fresh random one. Prints it, so that every run can be replayed,
// and prints it again with the replay line if the test that drew it fails.
std::uint64_t RunSeed(const char* runName);

// A whole number from the environment; nothing when unset or not a number.
std::optional<long long> EnvironmentNumber(const char* name);

// A fresh folder, removed with everything in it. Saving a level syncs the file and its folder,
// which costs about 10 ms each time on a disk; a memory-backed folder (/dev/shm) is preferred when
// there is one, so that thousands of saves fit in a run.
class ScratchFolder : public testsupport::TemporaryFolder {
public:
    explicit ScratchFolder(const std::string& prefix);
};

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes);
// The whole file; nothing when it cannot be opened.
std::optional<Bytes> ReadBytes(const std::filesystem::path& path);

using testsupport::LevelBytes;

} // namespace stress
