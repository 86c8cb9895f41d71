/*
 * Runs the level in the game on a copy, and tidies up after runs. PlayRun makes a
 * TemporaryPlayFolder, saves the cells there through a file system that skips syncing, copies the
 * project file beside them, and only then starts the expanded command. ExpandPlayCommand turns
 * placeholders into shell-quoted words, and PlayEndMessage turns a child's end into text. Run
 * folders are named from the editor's process identity and twelve random hex digits;
 * EditorOfFolder reads that name back so that RemoveFoldersOfEndedEditors can delete the folders
 * whose editor no longer runs.
 */
#include "app/Playing.h"

#include "level/LevelFile.h"
#include "level/PathName.h"
#include "level/ProjectFile.h"

#include <charconv>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <system_error>

namespace app {

namespace {

// The copy lives for one run and nobody reads it after a crash: it need not reach the disk
// before the command starts (syncing it cost up to a tenth of a second on a busy disk).
struct CopyFileSystem : level::FileSystem {
    // Syncs report success without doing anything, so a save through this file system counts every
    // sync step as done at once.
    int fsync(int) override { return 0; }
    void syncFolder(const char*) override {}
};

} // namespace

const char kNoPlayCommandMessage[] =
    "No play command is set. Put a line such as\n"
    "play = \"mygame --level {level}\"\n"
    "into pelkar.toml in the level folder, or start the editor with --play \"COMMAND\".";

std::string ExpandPlayCommand(std::string_view command, const std::filesystem::path& level,
                              const std::optional<std::filesystem::path>& file,
                              std::optional<level::CellIndex> pointed) {
    static constexpr std::string_view kLevel = "{level}";
    static constexpr std::string_view kFile = "{file}";
    static constexpr std::string_view kRow = "{row}";
    static constexpr std::string_view kColumn = "{column}";
    std::string expanded;
    // At each position the four placeholders are tried before one character is copied, and
    // replaced text is never scanned again. For "game -r{row}" with the pointer on the row at
    // index 4, the result is "game -r" followed by QuoteForShell("5"); a broken "{lev" is copied
    // as it is.
    while (!command.empty()) {
        if (command.starts_with(kRow)) {
            expanded += platform::QuoteForShell(pointed ? std::to_string(level::RowOf(*pointed) + 1)
                                                        : std::string());
            command.remove_prefix(kRow.size());
        } else if (command.starts_with(kColumn)) {
            expanded += platform::QuoteForShell(
                pointed ? std::to_string(level::ColumnOf(*pointed) + 1) : std::string());
            command.remove_prefix(kColumn.size());
        } else if (command.starts_with(kLevel)) {
            expanded += platform::QuoteForShell(level::NameOfPath(level));
            command.remove_prefix(kLevel.size());
        } else if (command.starts_with(kFile)) {
            expanded += platform::QuoteForShell(file ? level::NameOfPath(*file) : std::string());
            command.remove_prefix(kFile.size());
        } else {
            expanded += command.front();
            command.remove_prefix(1);
        }
    }
    return expanded;
}

// A run the editor stopped gets no message, even with an error line. Exit status 3 with the last
// error line "no tiles" gives "The play command ended with status 3.", a new line, then "no
// tiles".
std::optional<std::string> PlayEndMessage(const platform::ChildEnd& end) {
    std::string message;
    switch (end.how) {
    case platform::ChildEnd::How::Stopped:
        return std::nullopt;
    case platform::ChildEnd::How::Exited:
        if (end.status == 0)
            return std::nullopt;
        message = "The play command ended with status " + std::to_string(end.status) + ".";
        break;
    case platform::ChildEnd::How::Signalled:
        message = "The play command was ended by signal " + std::to_string(end.status) + ".";
        break;
    }
    if (!end.lastErrorLine.empty())
        message += "\n" + end.lastErrorLine;
    return message;
}

namespace {

constexpr std::string_view kFolderPrefix = "pelkar-play-";

// The editor a run's folder is of, from its name: the prefix, the process's number and start
// time, a dash and the folder's own random part.
std::optional<platform::ProcessIdentity> EditorOfFolder(std::string_view name) {
    if (!name.starts_with(kFolderPrefix))
        return std::nullopt;
    name.remove_prefix(kFolderPrefix.size());
    platform::ProcessIdentity editor;
    // The process number and then the start time are read in turn, each as digits ending in a
    // dash. An empty number, a sign, an overflow, or a name ending right after the digits is
    // refused; that last check comes before *end is read. "pelkar-play-1234-5678-0123456789ab"
    // gives 1234 and 5678 and leaves "0123456789ab".
    for (std::uint64_t* field : {&editor.number, &editor.start}) {
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), *field);
        if (error != std::errc() || end == name.data() || end == name.data() + name.size() ||
            *end != '-')
            return std::nullopt;
        name.remove_prefix(static_cast<std::size_t>(end - name.data()) + 1);
    }
    if (name.size() != 12 || name.find_first_not_of("0123456789abcdef") != std::string::npos)
        return std::nullopt;
    return editor;
}

} // namespace

TemporaryPlayFolder::TemporaryPlayFolder() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    const platform::ProcessIdentity editor = platform::ThisProcess();
    std::random_device device;
    std::uniform_int_distribution<unsigned> digit(0, 15);
    // An existing name makes create_directory return false with no error, so another random tail
    // is tried, up to 100 times; any real error throws at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = std::string(kFolderPrefix) + std::to_string(editor.number) + "-" +
                           std::to_string(editor.start) + "-";
        for (int count = 0; count < 12; ++count)
            name += "0123456789abcdef"[digit(device)];
        std::error_code error;
        if (std::filesystem::create_directory(base / name, error)) {
            m_path = base / name;
            // Only the owner may use the folder; a failure to set this is ignored and the folder
            // is kept.
            std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, error);
            return;
        }
        if (error)
            throw std::filesystem::filesystem_error("Cannot make a folder to play in", base / name,
                                                    error);
    }
    throw std::runtime_error("Cannot make a folder to play in under " + level::NameOfPath(base));
}

void RemoveFoldersOfEndedEditors() {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
        return;
    // A temporary folder that cannot be found or listed means nothing is removed. symlink_status
    // does not follow links, so a link bearing a run folder's name is not a directory here and is
    // left alone.
    for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
        const std::optional<platform::ProcessIdentity> editor =
            EditorOfFolder(entry.path().filename().string());
        std::error_code ignored;
        if (editor &&
            entry.symlink_status(ignored).type() == std::filesystem::file_type::directory &&
            !platform::IsRunning(*editor))
            std::filesystem::remove_all(entry.path(), ignored);
    }
}

TemporaryPlayFolder::~TemporaryPlayFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::optional<std::filesystem::path>
ProjectFileOfLevel(const std::optional<std::filesystem::path>& file,
                   const std::filesystem::path& levelFolder) {
    // An error while checking counts as no project file; is_regular_file follows a link to a
    // regular file.
    const std::filesystem::path project =
        (file ? file->parent_path() : levelFolder) / level::kProjectFileName;
    std::error_code error;
    if (!std::filesystem::is_regular_file(project, error))
        return std::nullopt;
    return project;
}

// m_folder is declared first, so it exists when m_levelFile's initializer uses its path. If the
// save or the copy throws, the folder made so far goes with its destructor. The command starts
// last, when the level and the project file are already in place.
PlayRun::PlayRun(std::string_view command, const level::LevelGrid& grid,
                 const std::filesystem::path& levelName,
                 const std::optional<std::filesystem::path>& file,
                 const std::filesystem::path& folder, std::function<void()> ended,
                 std::optional<level::CellIndex> pointed,
                 const std::optional<std::filesystem::path>& projectFile)
    : m_levelFile(m_folder.path() / levelName) {
    CopyFileSystem fileSystem;
    level::SaveLevel(level::NameOfPath(m_levelFile), grid, fileSystem);
    if (projectFile)
        std::filesystem::copy_file(*projectFile, m_folder.path() / level::kProjectFileName);
    m_process.emplace(ExpandPlayCommand(command, m_levelFile, file, pointed), folder,
                      std::move(ended));
}

} // namespace app
