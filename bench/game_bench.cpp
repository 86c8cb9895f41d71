// pelkar-level's commands that know the game, a whole process each time as CI runs them: check
// --rules over 10,000 levels beside check alone of the same files, and a sheet of 1,000 levels at
// full size and as quarter-size thumbnails. Timed by the wall clock, start to exit; bench/run
// pins the process to one core.
#include "level/LevelFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const std::string kTool = TOOL_PATH;

// The project file of the levels: names, a count and a reach rule.
constexpr char kProject[] = R"([tiles]
0 = "floor"
1 = "wall"
2 = "gem"
3 = "start"
4 = "exit"

[[rules]]
count = "start"
min = 1
max = 1

[[rules]]
count = "exit"
min = 1

[[rules]]
reach = { from = "start", to = "exit", through = ["floor", "gem"] }
)";

void WriteFile(const std::string& path, const void* data, std::size_t size) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0 || ::write(file, data, size) != static_cast<ssize_t>(size))
        std::abort();
    ::close(file);
}

// A folder of `count` playable levels and their project file, made once per count.
class GameFolder {
public:
    explicit GameFolder(int count) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "game-bench.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        m_path = pattern;
        WriteFile(*this / "pelkar.toml", kProject, sizeof kProject - 1);
        for (int index = 0; index < count; ++index) {
            // Walls in every fourth column but across the middle row, gems here and there, the
            // start top-left and the exit bottom-right; the index moves the gems.
            level::LevelGrid grid;
            for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell) {
                const int row = cell / level::kColumns, column = cell % level::kColumns;
                grid.setCell(cell, column % 4 == 2 && row != 5 ? 1
                                   : (cell + index) % 11 == 5  ? 2
                                                               : 0);
            }
            grid.setCell(0, 3);
            grid.setCell(level::kCellCount - 1, 4);
            const level::LevelFileBytes bytes = level::EncodeLevel(grid);
            const std::string name = "level" + std::to_string(10000 + index).substr(1) + ".pkr";
            m_files.push_back(*this / name);
            WriteFile(m_files.back(), bytes.data(), bytes.size());
        }
    }
    ~GameFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }
    const std::vector<std::string>& files() const { return m_files; }
    std::string path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
    std::vector<std::string> m_files;
};

const GameFolder& TenThousand() {
    static const GameFolder folder(10000);
    return folder;
}

const GameFolder& OneThousand() {
    static const GameFolder folder(1000);
    return folder;
}

// Runs the tool to its end with its output thrown away; the exit status must be 0.
void RunTool(benchmark::State& state, const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>(kTool.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    int status = 0;
    if (posix_spawn(&child, kTool.c_str(), &actions, nullptr, argv.data(), environ) != 0 ||
        ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        state.SkipWithError("pelkar-level failed");
    posix_spawn_file_actions_destroy(&actions);
}

void BM_CheckLevels(benchmark::State& state) {
    std::vector<std::string> arguments{"check"};
    for (const std::string& file : TenThousand().files())
        arguments.push_back(file);
    for (auto _ : state)
        RunTool(state, arguments);
}
BENCHMARK(BM_CheckLevels)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CheckRulesLevels(benchmark::State& state) {
    std::vector<std::string> arguments{"check", "--rules"};
    for (const std::string& file : TenThousand().files())
        arguments.push_back(file);
    for (auto _ : state)
        RunTool(state, arguments);
}
BENCHMARK(BM_CheckRulesLevels)->UseRealTime()->Unit(benchmark::kMillisecond);

// `sheet FOLDER` of 1,000 levels at scale 1 (the argument 1) or 1/4 (the argument 4).
void BM_SheetThousandLevels(benchmark::State& state) {
    const std::string scale = state.range(0) == 1 ? "1" : "1/4";
    const std::string output = OneThousand() / "sheet.png";
    for (auto _ : state)
        RunTool(state, {"sheet", OneThousand().path(), "-o", output, "--scale", scale});
}
BENCHMARK(BM_SheetThousandLevels)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
