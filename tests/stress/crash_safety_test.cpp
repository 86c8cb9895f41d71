// Level saves killed part-way. A child process saves two different levels over one name, again
// and again, until it is killed with SIGKILL at a random moment; then what is under the name is
// looked at. A save replaces the level whole or not at all, so the name holds the level it held
// before, or one of the two, complete; and whatever a killed save left behind, the next save
// leaves no temporary file in the folder.
//
// The run is repeatable as far as the moments of the kills go: the seed is printed and
// PELKAR_SEED replays the same delays.
#include "StressSupport.h"

#include "level/LevelFile.h"
#include "level/LevelGrid.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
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

class KilledSaves : public testing::Test {
protected:
    // What a kill found under the level's name.
    enum class Found { Absent, Before, GridA, GridB, Damaged };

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
            try {
                for (unsigned round = 0;; ++round)
                    level::SaveLevel(m_level, round % 2 == 0 ? m_gridA : m_gridB);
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
        return Found::Damaged;
    }

    // The names in the folder other than the level's own.
    std::vector<std::string> strayFiles() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_folder.path()))
            if (entry.path() != m_level)
                names.push_back(entry.path().filename().string());
        return names;
    }

    stress::ScratchFolder m_folder{"pelkar-killed-saves"};
    const std::string m_level = (m_folder.path() / "level.pkr").string();
    // Three levels that differ in every cell.
    const level::LevelGrid m_gridA = FilledGrid(1, 3);
    const level::LevelGrid m_gridB = FilledGrid(-7, -5);
    const level::LevelGrid m_gridC = FilledGrid(1000, 7);
    const Bytes m_bytesA = stress::LevelBytes(m_gridA);
    const Bytes m_bytesB = stress::LevelBytes(m_gridB);
    std::mt19937_64 m_random;
};

TEST_F(KilledSaves, TheLevelIsTheOneBeforeOrOneOfTheNewOnesAndWhole) {
    int counts[5] = {};
    for (int kill = 0; kill < kKills && !HasFailure(); ++kill) {
        // Every third round starts with no level yet, so that kills land in a first save too;
        // every other one then starts from a level saved here, different from both.
        if (kill % 3 == 0)
            fs::remove(m_level);
        else if (kill % 3 == 1)
            level::SaveLevel(m_level, m_gridC);
        const std::optional<Bytes> before = stress::ReadBytes(m_level);
        if (!saveAndKill())
            break;
        const Found what = found(before);
        ++counts[static_cast<int>(what)];
        if (what == Found::Damaged) {
            const std::optional<Bytes> now = stress::ReadBytes(m_level);
            ADD_FAILURE() << "kill " << kill << " left " << m_level << " with "
                          << (now ? std::to_string(now->size()) + " bytes" : "no file")
                          << " that are neither the level before nor level A nor level B";
        }
    }
    std::printf("kills found: no level yet %d, the level before %d, level A %d, level B %d, "
                "damaged %d\n",
                counts[0], counts[1], counts[2], counts[3], counts[4]);
}

TEST_F(KilledSaves, TheNextSaveLeavesNoTemporaryFileBehind) {
    int killsLeavingFiles = 0;
    int savesLeavingFiles = 0;
    std::vector<std::string> firstLeftOver;
    for (int kill = 0; kill < kKills && !HasFailure(); ++kill) {
        const std::size_t strayBefore = strayFiles().size();
        if (!saveAndKill())
            break;
        if (strayFiles().size() > strayBefore)
            ++killsLeavingFiles;
        level::SaveLevel(m_level, m_gridC);
        ASSERT_EQ(stress::ReadBytes(m_level), stress::LevelBytes(m_gridC)) << "after kill " << kill;
        const std::vector<std::string> stray = strayFiles();
        if (!stray.empty()) {
            ++savesLeavingFiles;
            if (firstLeftOver.empty())
                firstLeftOver = stray;
        }
    }
    std::printf("%d of %d kills left a file besides the level; %zu such files at the end\n",
                killsLeavingFiles, kKills, strayFiles().size());
    std::string names;
    for (const std::string& name : firstLeftOver)
        names += " " + name;
    EXPECT_EQ(savesLeavingFiles, 0)
        << "after " << savesLeavingFiles << " of " << kKills
        << " kills the next save still left files besides the level in the folder; the first "
           "time:"
        << names;
}

} // namespace
