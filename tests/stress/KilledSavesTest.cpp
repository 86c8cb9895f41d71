// Level saves killed part-way. A child process saves two different levels over one name, again
// and again, until it is killed with SIGKILL at a random moment; then what is under the name is
// looked at. A save through a temporary file replaces the level whole or not at all, so the name
// holds the level it held before, or one of the two, complete: for a short name and for the
// longest name a folder takes. Where no temporary file can be made the level is written over in
// place; there each record holds the old or a new level's value, and the file keeps its length.
// A killed save leaves at most its own temporary file, and the next save removes nothing and
// leaves nothing more.
//
// The run is repeatable as far as the moments of the kills go: the seed is printed and
// PELKAR_SEED replays the same delays.
#include "StressSupport.h"

#include "level/FileSystem.h"
#include "level/LevelFile.h"
#include "level/LevelGrid.h"
#include "level/SaveFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using stress::Bytes;

constexpr int kKills = 300;
constexpr int kLongestDelayMicroseconds = 3000;

level::LevelGrid FilledGrid(level::TileType first, level::TileType step) {
    level::LevelGrid grid;
    for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell)
        grid.setCell(cell, first + step * cell);
    return grid;
}

// A folder where no new file can be made, as the save sees it: the superuser may create files
// in any folder whatever its permission bits, so the refusal comes through the seam.
struct NoNewFileSystem : level::FileSystem {
    int createTemporary(char*) override {
        errno = EACCES;
        return -1;
    }
};

enum class SavePath { ThroughATemporaryFile, InPlace };

struct KillCase {
    const char* name;
    std::string levelName;
    SavePath path;
};

void PrintTo(const KillCase& kind, std::ostream* out) {
    *out << kind.name;
}

class KilledSaves : public testing::TestWithParam<KillCase> {
protected:
    // What a kill found under the level's name.
    enum class Found { Absent, Before, GridA, GridB, Mixed, Damaged };

    KilledSaves() : m_random(stress::RunSeed("killed saves")) {}

    // Starts a child that saves A and B in turn over the level, waits until it is saving, lets
    // it run for a random 0 to 3 ms and kills it. False (after reporting) if the child did not
    // die of the kill.
    bool saveAndKill() {
        int ready[2];
        if (::pipe(ready) != 0) {
            ADD_FAILURE() << "pipe failed";
            return false;
        }
        const pid_t child = ::fork();
        if (child < 0) {
            ADD_FAILURE() << "fork failed";
            return false;
        }
        if (child == 0) {
            // Never outlive the test, whatever happens to it.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::alarm(30);
            ::close(ready[0]);
            const char started = 1;
            [[maybe_unused]] const ssize_t ignored = ::write(ready[1], &started, 1);
            NoNewFileSystem noNewFile;
            level::FileSystem& fileSystem =
                GetParam().path == SavePath::InPlace ? noNewFile : level::SystemFileSystem();
            try {
                for (unsigned round = 0;; ++round)
                    level::SaveLevel(m_level, round % 2 == 0 ? m_gridA : m_gridB, fileSystem);
            } catch (...) {
                ::_exit(3); // a save failed: the parent reports it
            }
        }
        ::close(ready[1]);
        char started = 0;
        [[maybe_unused]] const ssize_t got = ::read(ready[0], &started, 1);
        ::close(ready[0]);
        const int delay =
            std::uniform_int_distribution<int>(0, kLongestDelayMicroseconds)(m_random);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
            ADD_FAILURE() << "the saving child ended by itself (status " << status
                          << "): a save failed";
            return false;
        }
        return true;
    }

    Found found(const std::optional<Bytes>& before) const {
        const std::optional<Bytes> now = stress::ReadBytes(m_level);
        if (now == before)
            return before ? Found::Before : Found::Absent;
        if (now == m_bytesA)
            return Found::GridA;
        if (now == m_bytesB)
            return Found::GridB;
        if (now && before && now->size() == before->size() && isMixOf(*now, *before))
            return Found::Mixed;
        return Found::Damaged;
    }

    // Whether each record of now holds the record of before, of A or of B at its place.
    bool isMixOf(const Bytes& now, const Bytes& before) const {
        if (now.size() != level::kLevelFileSize)
            return false;
        for (std::size_t offset = 0; offset < now.size(); offset += level::kRecordSize) {
            const auto same = [&](const Bytes& other) {
                return std::memcmp(now.data() + offset, other.data() + offset,
                                   level::kRecordSize) == 0;
            };
            if (!same(before) && !same(m_bytesA) && !same(m_bytesB))
                return false;
        }
        return true;
    }

    // The names in the folder other than the level's own.
    std::set<std::string> strayFiles() const {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_folder.path()))
            if (entry.path() != m_level)
                names.insert(entry.path().filename().string());
        return names;
    }

    stress::ScratchFolder m_folder{"pelkar-killed-saves"};
    const std::string m_level = (m_folder.path() / GetParam().levelName).string();
    // Three levels that differ in every cell.
    const level::LevelGrid m_gridA = FilledGrid(1, 3);
    const level::LevelGrid m_gridB = FilledGrid(-7, -5);
    const level::LevelGrid m_gridC = FilledGrid(1000, 7);
    const Bytes m_bytesA = stress::LevelBytes(m_gridA);
    const Bytes m_bytesB = stress::LevelBytes(m_gridB);
    std::mt19937_64 m_random;
};

TEST_P(KilledSaves, TheLevelIsTheOneBeforeOrOneOfTheNewOnesAndWhole) {
    const bool inPlace = GetParam().path == SavePath::InPlace;
    int counts[6] = {};
    for (int kill = 0; kill < kKills && !HasFailure(); ++kill) {
        // Through a temporary file every third round starts with no level yet, so that kills
        // land in a first save too; every other one then starts from a level saved here,
        // different from both. In place there is always a level: none can be made.
        if (!inPlace && kill % 3 == 0)
            fs::remove(m_level);
        else if (kill % 3 == 1 || !fs::exists(m_level))
            level::SaveLevel(m_level, m_gridC);
        const std::optional<Bytes> before = stress::ReadBytes(m_level);
        if (!saveAndKill())
            break;
        const Found what = found(before);
        ++counts[static_cast<int>(what)];
        // A mix of records is what a write in place may leave (within one page, when the
        // machine stops); through a temporary file it is damage.
        if (what == Found::Damaged || (what == Found::Mixed && !inPlace)) {
            const std::optional<Bytes> now = stress::ReadBytes(m_level);
            ADD_FAILURE() << "kill " << kill << " left " << m_level << " with "
                          << (now ? std::to_string(now->size()) + " bytes" : "no file")
                          << " that are neither the level before nor level A nor level B";
        }
    }
    std::printf("kills found: no level yet %d, the level before %d, level A %d, level B %d, "
                "records mixed %d, damaged %d\n",
                counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]);
}

TEST_P(KilledSaves, TheNextSaveRemovesNothingAndLeavesNothingMore) {
    const std::string prefix(level::SaveFile::kTemporaryNamePrefix);
    int killsLeavingFiles = 0;
    for (int kill = 0; kill < kKills && !HasFailure(); ++kill) {
        if (!fs::exists(m_level))
            level::SaveLevel(m_level, m_gridC);
        const std::set<std::string> strayBefore = strayFiles();
        if (!saveAndKill())
            break;
        // At most the killed save's own temporary file, with its mark.
        const std::set<std::string> strayAfterKill = strayFiles();
        std::vector<std::string> added;
        for (const std::string& name : strayAfterKill)
            if (!strayBefore.contains(name))
                added.push_back(name);
        if (!added.empty())
            ++killsLeavingFiles;
        ASSERT_LE(added.size(), 1u) << "kill " << kill << " left more than one file";
        if (!added.empty()) {
            ASSERT_TRUE(added.front().starts_with(prefix)) << added.front();
            ASSERT_NE(GetParam().path, SavePath::InPlace)
                << "a save in place made " << added.front();
        }

        level::SaveLevel(m_level, m_gridC);
        ASSERT_EQ(stress::ReadBytes(m_level), stress::LevelBytes(m_gridC)) << "after kill " << kill;
        ASSERT_EQ(strayFiles(), strayAfterKill)
            << "after kill " << kill << " the next save removed or left files in the folder";
    }
    std::printf("%d of %d kills left their temporary file; %zu such files at the end\n",
                killsLeavingFiles, kKills, strayFiles().size());
}

INSTANTIATE_TEST_SUITE_P(
    Save, KilledSaves,
    testing::Values(KillCase{"ShortName", "level.pkr", SavePath::ThroughATemporaryFile},
                    KillCase{"LongestName", std::string(251, 'n') + ".pkr",
                             SavePath::ThroughATemporaryFile},
                    KillCase{"InPlace", "level.pkr", SavePath::InPlace}),
    [](const testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

} // namespace
