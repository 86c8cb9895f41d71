// The kill loop: the editor painted by random presses and killed (SIGKILL) at random moments,
// again and again; every start must bring back exactly the cells of some number of the presses
// sent before the kill, at least those the test saw in a copy before it, never a mix of two
// levels. PELKAR_KILLS sets the number of kills (30 by default), PELKAR_SEED replays a run. The
// run prints how long before the kill the first press that did not come back was sent.
#include "RecoveryWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace window_test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::optional<long long> EnvironmentNumber(const char* name) {
    const char* text = std::getenv(name);
    if (!text || *text == '\0')
        return std::nullopt;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    return *end == '\0' ? std::optional<long long>(value) : std::nullopt;
}

std::string Bytes(const level::LevelGrid& grid) {
    const level::LevelFileBytes bytes = level::EncodeLevel(grid);
    return std::string(bytes.begin(), bytes.end());
}

class RecoveryKillLoop : public RecoveryWindowTest {
protected:
    ExpectedEditor screenOf(const level::LevelGrid& grid) const {
        ExpectedEditor expected(assetsFolder);
        for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell)
            if (grid.cell(cell) != 0)
                expected.paint(cell, grid.cell(cell));
        return expected;
    }

    // The newest whole copy's level, as the next start takes it; the empty level for none.
    level::LevelGrid newestCopy() const {
        std::optional<level::RecoveryCopy> newest;
        for (const std::filesystem::path& file : copyFiles()) {
            const std::string bytes = readWholeFile(file);
            const level::RecoveryCopy copy = level::DecodeRecoveryCopy(
                std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
            if (!newest || copy.writtenAt > newest->writtenAt)
                newest = copy;
        }
        return newest ? newest->cells() : level::LevelGrid();
    }
};

TEST_P(RecoveryKillLoop, EveryStartBringsBackThePressesUpToTheKill) {
    const std::uint64_t seed = EnvironmentNumber("PELKAR_SEED").value_or(std::random_device{}());
    const long long kills = EnvironmentNumber("PELKAR_KILLS").value_or(30);
    std::cout << "PELKAR_SEED=" << seed << " PELKAR_KILLS=" << kills << std::endl;
    SCOPED_TRACE("replay with PELKAR_SEED=" + std::to_string(seed));
    std::mt19937_64 random(seed);
    const auto draw = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };

    level::LevelGrid held; // what the editor holds now
    Clock::duration longestLoss{};
    int lossCount = 0;
    int type = -1; // the type the palette has, as the test chose it
    for (long long kill = 0; kill < kills; ++kill) {
        const int presses = draw(1, 15);
        const int confirmed = draw(0, presses); // presses the test waits to see in a copy
        std::vector<level::LevelGrid> states{held};
        std::vector<Clock::time_point> sentAt;
        for (int press = 0; press < presses; ++press) {
            const int cell = draw(0, level::kCellCount - 1);
            const int chosen = draw(0, 4);
            if (chosen != type)
                pressKeys(std::to_string(chosen));
            type = chosen;
            sentAt.push_back(Clock::now());
            click(layout::cellClickPoint(cell));
            held.setCell(cell, chosen);
            states.push_back(held);
            if (press + 1 == confirmed) {
                const std::string wanted = Bytes(held);
                ASSERT_TRUE(waitFor([&] { return Bytes(newestCopy()) == wanted; }))
                    << "kill " << kill << ": the copy never held press " << press + 1;
            }
            if (draw(0, 3) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(draw(0, 150)));
        }
        // Half the kills come at once, while the last presses may not be written yet.
        std::this_thread::sleep_for(
            std::chrono::milliseconds(draw(0, 1) == 0 ? draw(0, 100) : draw(0, 1500)));
        const Clock::time_point killedAt = Clock::now();
        editor->kill();
        type = -1; // a new editor starts with the empty tile chosen

        // Exactly one of the levels the presses made, never a mix; at least the confirmed one.
        const level::LevelGrid recovered = newestCopy();
        int newestMatch = -1;
        for (int index = 0; index < static_cast<int>(states.size()); ++index)
            if (states[static_cast<std::size_t>(index)] == recovered)
                newestMatch = index;
        ASSERT_GE(newestMatch, 0) << "kill " << kill << ": the copy is no level the presses made";
        ASSERT_GE(newestMatch, confirmed)
            << "kill " << kill << ": the copy went back before what it held";
        if (newestMatch < presses) {
            ++lossCount;
            longestLoss =
                std::max(longestLoss, killedAt - sentAt[static_cast<std::size_t>(newestMatch)]);
        }
        held = recovered;

        ASSERT_NO_FATAL_FAILURE(startEditorAgain());
        if (held != level::LevelGrid()) {
            ASSERT_TRUE(waitForBox()) << "kill " << kill << ": no box";
            pressKeys("Return");
        }
        ASSERT_TRUE(waitForPicture(screenOf(held).screen()))
            << "kill " << kill << ": the start does not show the recovered cells";
    }
    std::cout << "kills: " << kills << ", kills that lost presses: " << lossCount
              << ", longest time from the first lost press to its kill: "
              << std::chrono::duration_cast<std::chrono::milliseconds>(longestLoss).count() << " ms"
              << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Screens, RecoveryKillLoop, testing::Values(ScreenMode{1024, 768, 24}),
                         screenModeName);

} // namespace
} // namespace window_test
