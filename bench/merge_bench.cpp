// pelkar-level's merge as git runs it: one `merge` process of three levels beside one `show`
// process of the same level (git runs the driver once per level both sides changed, the textconv
// once per level and revision), and `git merge` of a branch that changed 1,000 levels that the
// other side changed too, so that git runs the driver for every one of them. Timed by the wall
// clock, whole processes from start to exit.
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

class BenchFolder {
public:
    BenchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "merge-bench.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        m_path = pattern;
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

void WriteLevel(const std::string& path, const level::LevelGrid& grid) {
    const level::LevelFileBytes bytes = level::EncodeLevel(grid);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0 || ::write(file, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        std::abort();
    ::close(file);
}

// Every tile type in the level, and the cells `changed` painted over it.
level::LevelGrid Level(std::initializer_list<std::pair<int, int>> changed) {
    level::LevelGrid grid;
    for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell)
        grid.setCell(cell, cell % level::kTileTypeCount);
    for (const auto& [cell, type] : changed)
        grid.setCell(cell, type);
    return grid;
}

// Runs the program to its end with its output thrown away; its exit status must be 0.
void RunProgram(benchmark::State& state, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    int status = 0;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0 ||
        ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        state.SkipWithError((arguments[0] + " " + arguments[1] + " failed").c_str());
    posix_spawn_file_actions_destroy(&actions);
}

// Base, ours and theirs of one level, each side with a cell of its own.
const BenchFolder& ThreeLevels() {
    static const BenchFolder made;
    static const bool written = [] {
        WriteLevel(made / "base.pkr", Level({}));
        WriteLevel(made / "ours.pkr", Level({{0, 4}}));
        WriteLevel(made / "theirs.pkr", Level({{263, 0}}));
        return true;
    }();
    static_cast<void>(written);
    return made;
}

void BM_ShowOneLevel(benchmark::State& state) {
    for (auto _ : state)
        RunProgram(state, {kTool, "show", ThreeLevels() / "ours.pkr"});
}
BENCHMARK(BM_ShowOneLevel)->UseRealTime()->Unit(benchmark::kMillisecond);

// As git's driver line runs it: the result into OURS, a temporary file of git's (not synced).
void BM_MergeOneLevel(benchmark::State& state) {
    const BenchFolder output;
    std::filesystem::copy_file(ThreeLevels() / "ours.pkr", output / ".merge_file_ours");
    for (auto _ : state)
        RunProgram(state, {kTool, "merge", ThreeLevels() / "base.pkr", output / ".merge_file_ours",
                           ThreeLevels() / "theirs.pkr", "--path", output / "level.pkr"});
}
BENCHMARK(BM_MergeOneLevel)->UseRealTime()->Unit(benchmark::kMillisecond);

// With -o: a level file of the user's, saved (and synced) as every output of the tool is.
void BM_MergeOneLevelToFile(benchmark::State& state) {
    const BenchFolder output;
    for (auto _ : state)
        RunProgram(state, {kTool, "merge", ThreeLevels() / "base.pkr", ThreeLevels() / "ours.pkr",
                           ThreeLevels() / "theirs.pkr", "-o", output / "merged.pkr"});
}
BENCHMARK(BM_MergeOneLevelToFile)->UseRealTime()->Unit(benchmark::kMillisecond);

// A repository of 1,000 levels set up with git-setup; branch `theirs` changes cell 263 of every
// level, `main` cell 0: each merge of `theirs` into `main` runs the driver 1,000 times.
constexpr int kLevels = 1000;

void Git(const BenchFolder& repository, const std::string& script) {
    const std::string command = "cd '" + repository.path().string() + "' && " + script;
    if (std::system(command.c_str()) != 0)
        std::abort();
}

const BenchFolder& Repository() {
    static const BenchFolder made;
    static const bool committed = [] {
        // The tool first on the PATH, as git-setup's lines name it; no user's git settings.
        const std::string path = std::filesystem::path(kTool).parent_path().string() + ":" +
                                 (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
        ::setenv("PATH", path.c_str(), 1);
        ::setenv("HOME", made.path().c_str(), 1);
        ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
        for (const char* name : {"GIT_AUTHOR_NAME", "GIT_COMMITTER_NAME"})
            ::setenv(name, "bench", 1);
        for (const char* name : {"GIT_AUTHOR_EMAIL", "GIT_COMMITTER_EMAIL"})
            ::setenv(name, "bench@example.com", 1);
        std::filesystem::create_directories(made.path() / "levels");
        const auto writeAll = [&](level::LevelGrid grid) {
            for (int index = 0; index < kLevels; ++index)
                WriteLevel(made / ("levels/level" + std::to_string(index) + ".pkr"), grid);
        };
        Git(made, "git init -q -b main . && pelkar-level git-setup >/dev/null");
        writeAll(Level({}));
        Git(made, "git add . && git commit -qm base && git branch theirs");
        writeAll(Level({{0, 4}}));
        Git(made, "git commit -qam ours && git checkout -q theirs");
        writeAll(Level({{263, 0}}));
        Git(made, "git commit -qam theirs && git checkout -q main && git tag ours");
        return true;
    }();
    static_cast<void>(committed);
    return made;
}

// Arg 0: the driver git-setup writes; arg 1: the driver `true` (each level left as ours), what
// git and its shell cost around the driver.
void BM_GitMergeThousandChangedLevels(benchmark::State& state) {
    const BenchFolder& repository = Repository();
    const std::string driver = state.range(0) == 0 ? "" : "merge.pkr.driver=true";
    std::vector<std::string> merge{"git", "-C", repository.path().string()};
    if (!driver.empty())
        merge.insert(merge.end(), {"-c", driver});
    merge.insert(merge.end(), {"merge", "-q", "--no-edit", "theirs"});
    for (auto _ : state) {
        state.PauseTiming();
        Git(repository, "git reset -q --hard ours");
        state.ResumeTiming();
        RunProgram(state, merge);
    }
    // Every level merged: nothing left in conflict.
    Git(repository, "test \"$(git status --porcelain)\" = '' && git reset -q --hard ours");
    state.counters["levels"] = kLevels;
}
BENCHMARK(BM_GitMergeThousandChangedLevels)
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
