// Loading and saving a level file, and listing a folder of them, on real files in a temporary
// folder. A save includes its fsync calls, so its time depends on the disk underneath; all three
// are timed by the wall clock, which is what a user waits for.
#include "TemporaryFolder.h"
#include "level/LevelFile.h"
#include "level/LevelFolder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

using BenchFolder = testsupport::TemporaryFolder;

level::LevelGrid SampleLevel() {
    level::LevelGrid grid;
    for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell) {
        grid.setCell(cell, cell % level::kTileTypeCount);
    }
    return grid;
}

void BM_LoadLevel(benchmark::State& state) {
    const BenchFolder folder("level-bench");
    const std::string path = folder / "level.pkr";
    level::SaveLevel(path, SampleLevel());
    level::LevelGrid grid;
    for (auto _ : state) {
        level::LoadLevel(path, grid);
        benchmark::DoNotOptimize(grid);
    }
}
BENCHMARK(BM_LoadLevel)->UseRealTime();

void BM_SaveLevel(benchmark::State& state) {
    const BenchFolder folder("level-bench");
    const std::string path = folder / "level.pkr";
    const level::LevelGrid grid = SampleLevel();
    for (auto _ : state) {
        level::SaveLevel(path, grid);
    }
}
BENCHMARK(BM_SaveLevel)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A folder of `count` level files and as many other files, made once per count: each save
// syncs to disk, so making it for every run of the benchmark would cost seconds each time.
const BenchFolder& PopulatedFolder(int count) {
    static std::map<int, std::unique_ptr<BenchFolder>> folders;
    std::unique_ptr<BenchFolder>& folder = folders[count];
    if (!folder) {
        folder = std::make_unique<BenchFolder>("level-bench");
        const level::LevelGrid grid = SampleLevel();
        for (int i = 0; i < count; ++i) {
            level::SaveLevel(*folder / ("Level" + std::to_string(i) + ".pkr"), grid);
            level::SaveLevel(*folder / ("other" + std::to_string(i) + ".txt"), grid);
        }
    }
    return *folder;
}

void BM_ListLevelFiles(benchmark::State& state) {
    const BenchFolder& folder = PopulatedFolder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(level::ListLevelFiles(folder.path()));
    }
}
BENCHMARK(BM_ListLevelFiles)->Arg(10)->Arg(200)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
