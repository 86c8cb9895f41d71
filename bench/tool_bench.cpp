// pelkar-level as scripts run it, a whole process each time: `check` over 10,000 level files (a
// large project's CI step) beside `remap` of the same files, `render` of one level to PNG and
// `show` of one level (what git runs per file with the textconv set-up), the last beside `cat` of
// the same file, the least a process that reads the file and writes it out costs. Timed by the wall
// clock, start to exit. Beside show and from-text of a folder of 10,000 levels, export of the same
// levels to TMX maps and import of their maps, one process per level as a conversion script runs
// them, level after level.
#include "level/LevelFile.h"
#include "level/LevelText.h"
#include "tool/MapFormats.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

const std::string kTool = TOOL_PATH;

class BenchFolder {
public:
    BenchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tool-bench.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        m_path = pattern;
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// The folder of 10,000 levels (every tile type in each), made once.
const BenchFolder& Levels() {
    static const BenchFolder folder = [] {
        BenchFolder made;
        level::LevelGrid grid;
        for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell)
            grid.setCell(cell, cell % level::kTileTypeCount);
        const level::LevelFileBytes bytes = level::EncodeLevel(grid);
        for (int index = 0; index < 10000; ++index) {
            const std::string path = made / ("level" + std::to_string(index) + ".pkr");
            const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (file < 0 ||
                ::write(file, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
                std::abort();
            ::close(file);
        }
        return made;
    }();
    return folder;
}

// The same 10,000 levels as text (show's output) and as TMX maps (export's output), made once.
std::string LevelName(int index) {
    return "level" + std::to_string(index);
}
void WriteFile(const std::string& path, const std::string& text) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0 || ::write(file, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        std::abort();
    ::close(file);
}
const BenchFolder& LevelsAsTextAndMaps() {
    static const BenchFolder folder = [] {
        BenchFolder made;
        level::LevelGrid grid;
        for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell)
            grid.setCell(cell, cell % level::kTileTypeCount);
        const std::string text = level::LevelToText(grid);
        const std::string map = tool::WriteTmx(grid, tool::kTilesetPictureName);
        for (int index = 0; index < 10000; ++index) {
            WriteFile(made / (LevelName(index) + ".txt"), text);
            WriteFile(made / (LevelName(index) + ".tmx"), map);
        }
        return made;
    }();
    return folder;
}

// Runs the program to its end with its output thrown away; the exit status must be 0.
void RunProgram(benchmark::State& state, const std::string& program,
                const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    int status = 0;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) != 0 ||
        ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        state.SkipWithError((program + " failed").c_str());
    posix_spawn_file_actions_destroy(&actions);
}

void RunTool(benchmark::State& state, const std::vector<std::string>& arguments) {
    RunProgram(state, kTool, arguments);
}

void BM_CheckTenThousandLevels(benchmark::State& state) {
    std::vector<std::string> arguments{"check"};
    for (int index = 0; index < 10000; ++index)
        arguments.push_back(Levels() / ("level" + std::to_string(index) + ".pkr"));
    for (auto _ : state)
        RunTool(state, arguments);
}
BENCHMARK(BM_CheckTenThousandLevels)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same files, types 1 and 2 swapped in every one: each sample writes all 10,000.
void BM_RemapTenThousandLevels(benchmark::State& state) {
    std::vector<std::string> arguments{"remap", "1=2,2=1"};
    for (int index = 0; index < 10000; ++index)
        arguments.push_back(Levels() / ("level" + std::to_string(index) + ".pkr"));
    for (auto _ : state)
        RunTool(state, arguments);
}
BENCHMARK(BM_RemapTenThousandLevels)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RenderOneLevel(benchmark::State& state) {
    const BenchFolder output;
    for (auto _ : state)
        RunTool(state, {"render", Levels() / "level0.pkr", "-o", output / "level.png"});
}
BENCHMARK(BM_RenderOneLevel)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ShowOneLevel(benchmark::State& state) {
    for (auto _ : state)
        RunTool(state, {"show", Levels() / "level0.pkr"});
}
BENCHMARK(BM_ShowOneLevel)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CatOneLevel(benchmark::State& state) {
    for (auto _ : state)
        RunProgram(state, "/bin/cat", {Levels() / "level0.pkr"});
}
BENCHMARK(BM_CatOneLevel)->UseRealTime()->Unit(benchmark::kMillisecond);

// One level of the 10,000 per sample, the next one each time.
void BM_ShowLevels(benchmark::State& state) {
    int index = 0;
    for (auto _ : state)
        RunTool(state, {"show", Levels() / (LevelName(index++ % 10000) + ".pkr")});
}
BENCHMARK(BM_ShowLevels)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ExportLevels(benchmark::State& state) {
    const BenchFolder output;
    int index = 0;
    for (auto _ : state) {
        const std::string name = LevelName(index++ % 10000);
        RunTool(state, {"export", Levels() / (name + ".pkr"), "-o", output / (name + ".tmx")});
    }
}
BENCHMARK(BM_ExportLevels)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_FromTextLevels(benchmark::State& state) {
    const BenchFolder output;
    LevelsAsTextAndMaps();
    int index = 0;
    for (auto _ : state) {
        const std::string name = LevelName(index++ % 10000);
        RunTool(state, {"from-text", LevelsAsTextAndMaps() / (name + ".txt"), "-o",
                        output / (name + ".pkr")});
    }
}
BENCHMARK(BM_FromTextLevels)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ImportLevels(benchmark::State& state) {
    const BenchFolder output;
    LevelsAsTextAndMaps();
    int index = 0;
    for (auto _ : state) {
        const std::string name = LevelName(index++ % 10000);
        RunTool(state, {"import", LevelsAsTextAndMaps() / (name + ".tmx"), "-o",
                        output / (name + ".pkr")});
    }
}
BENCHMARK(BM_ImportLevels)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
