// The main window's part in the designer's loop: F5 plays the level, a level file written by
// another program is loaded again, Shift+F replaces one value everywhere.
#include "app/TForm1.h"

#include "level/FileContents.h"
#include "level/IoError.h"
#include "level/LevelFile.h"
#include "level/LevelTools.h"
#include "level/ProjectFile.h"

#include <span>
#include <system_error>
#include <vector>

namespace app {

namespace {

constexpr platform::Pixel kBlack = 0;

// Level names are UTF-8.
std::filesystem::path PathOfName(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string NameOfPath(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

} // namespace

void TForm1::readProjectFile() {
    if (m_playCommandGiven)
        return; // the command line's play command counts, whatever the file says
    // A file that cannot be read is told once; the editor then goes on as without it.
    try {
        if (const std::optional<level::ProjectFile> project =
                level::ReadProjectFile(m_programFolder))
            m_playCommand = project->play;
    } catch (const std::exception& error) {
        m_application.showMessage(error.what());
    }
}

void TForm1::playLevel() {
    if (m_playCommand.empty()) {
        m_application.showMessage(kNoPlayCommandMessage);
        return;
    }
    m_game.reset(); // the last run ends first
    // The game gets the screen.
    if (m_application.display().presentation() == platform::Presentation::FullScreen) {
        m_application.display().togglePresentation();
        m_application.invalidate();
    }
    const std::filesystem::path name =
        m_levelFile ? m_levelFile->filename() : std::filesystem::path("Untitled.pkr");
    std::error_code noFolder;
    m_game = std::make_unique<GameRun>(m_playCommand, m_levelGrid, name, m_levelFile,
                                       std::filesystem::current_path(noFolder),
                                       [this] { m_application.wake(); });
}

void TForm1::takeNews() {
    tellRecoveryProblem();
    if (m_game) {
        if (const std::optional<platform::ChildEnd> end = m_game->end()) {
            m_game.reset();
            if (const std::optional<std::string> message = GameEndMessage(*end))
                m_application.showMessage(*message);
        }
    }
    if (m_watch) {
        if (m_watch->takeChange())
            reloadLevelFile();
        if (m_watch && m_watch->isGone())
            m_watch.reset();
    }
}

void TForm1::followLevelFile() {
    followLevelFile(std::filesystem::absolute(PathOfName(pnl->nameField().text())));
}

void TForm1::followLevelFile(const std::filesystem::path& file) {
    m_levelFile = file;
    m_fileCells = m_levelGrid;
    if (m_recovery)
        m_recovery->settle(m_levelGrid);
    if (m_watch && m_watch->file() == file && !m_watch->isGone())
        return;
    m_watch.reset();
    try {
        m_watch = std::make_unique<level::FileWatch>(file, [this] { m_application.wake(); });
    } catch (const level::IoError&) {
        // A folder that cannot be watched: the level is edited as before.
    }
}

void TForm1::forgetLevelFile() {
    m_watch.reset();
    m_levelFile.reset();
}

void TForm1::reloadLevelFile() {
    // Read only: opening it for writing would tell the watch of a write again.
    std::vector<unsigned char> bytes;
    try {
        bytes = level::ReadWholeFile(NameOfPath(*m_levelFile));
    } catch (const level::IoError&) {
        return; // gone or not readable now: a later write is reported again
    }
    if (bytes.size() < level::kLevelFileSize)
        return; // not a whole level (yet)
    const level::LevelGrid written = level::DecodeLevel(
        std::span<const unsigned char, level::kLevelFileSize>(bytes.data(), level::kLevelFileSize));
    // The editor's own save, or the same cells written again, is no change; with changes made
    // since the file was loaded or saved, the editor keeps them.
    if (written == m_fileCells || m_levelGrid != m_fileCells)
        return;
    const level::LevelGrid before = m_levelGrid;
    m_levelGrid = written;
    m_fileCells = written;
    m_history.recordGrid(before, m_levelGrid);
    if (m_recovery)
        m_recovery->settle(m_levelGrid);
    DXDraw->fill(kBlack);
    screen::RedrawAllCells(*DXDraw, m_tilePictures, m_levelGrid);
}

void TForm1::openLeftLevel() {
    tellRecoveryProblem();
    const std::optional<level::StoredRecoveryCopy> left =
        m_recovery ? m_recovery->findLeftCopy() : std::nullopt;
    if (!left)
        return;
    const level::RecoveryCopy& copy = *left->copy;
    setMark(std::nullopt);
    // First the file as it is on disk, then the recovered cells as one change over it.
    if (!copy.levelFile.empty()) {
        level::LevelGrid onDisk = m_levelGrid;
        try {
            level::LoadLevel(copy.levelFile, onDisk);
            m_history.recordGrid(m_levelGrid, onDisk);
            m_levelGrid = onDisk;
            followLevelFile(PathOfName(copy.levelFile));
        } catch (const level::IoError&) {
            // Gone or not a whole level now: the cells are recovered over the level at hand.
        }
    }
    const level::LevelGrid before = m_levelGrid;
    m_levelGrid = copy.cells();
    m_history.recordGrid(before, m_levelGrid);
    pnl->nameField().setText(copy.nameField);
    DXDraw->fill(kBlack);
    screen::RedrawAllCells(*DXDraw, m_tilePictures, m_levelGrid);
    m_recovery->take(*left);
    m_application.showMessage(
        RecoveredMessage(copy, static_cast<int>(level::ChangedCells(before, m_levelGrid).size())));
}

void TForm1::tellRecoveryProblem() {
    if (m_recovery)
        if (const std::optional<std::string> problem = m_recovery->takeProblem())
            m_application.showMessage(*problem);
}

std::optional<std::string> TForm1::keepVersionBeforeSave() {
    if (!m_recovery || !m_levelFile ||
        std::filesystem::absolute(PathOfName(pnl->nameField().text())) != *m_levelFile)
        return std::nullopt;
    return m_recovery->keepVersionBeforeSave(*m_levelFile, m_fileCells, m_levelGrid);
}

void TForm1::replacePointedValue() {
    const std::optional<level::CellIndex> pointed = pointedCell();
    if (!pointed)
        return;
    const level::TileType from = m_levelGrid.cell(*pointed);
    const level::TileType to = m_selectedType;
    const level::CellRect area = selection().value_or(level::kWholeLevel);
    changeCells([&](level::LevelGrid& grid) { level::ReplaceValue(grid, area, from, to); });
}

} // namespace app
