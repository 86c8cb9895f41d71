// The main window's part in the designer's loop: F5 plays the level and Shift+F5 ends the game, a
// level file written by another program is loaded again, Shift+F replaces one value everywhere.
#include "app/MainWindow.h"

#include "level/IoError.h"
#include "level/LevelFile.h"
#include "level/LevelTools.h"
#include "level/PathName.h"
#include "level/ProjectFile.h"

#include <system_error>

namespace app {

namespace {

constexpr platform::Pixel kBlack = 0;

} // namespace

void MainWindow::readProjectFile() {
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

void MainWindow::playLevel() {
    if (m_playCommand.empty()) {
        m_application.showMessage(kNoPlayCommandMessage);
        return;
    }
    m_playRun.reset(); // the last run ends first
    // The cell under the pointer before the window moves.
    followPointer(m_application.pointerPosition());
    const std::optional<level::CellIndex> pointed = pointedCell();
    // The game gets the screen.
    if (m_application.display().presentation() == platform::Presentation::FullScreen) {
        m_application.display().togglePresentation();
        m_application.invalidate();
    }
    const std::filesystem::path name =
        m_levelFile ? m_levelFile->filename() : std::filesystem::path("Untitled.pkr");
    std::error_code noFolder;
    m_playRun = std::make_unique<PlayRun>(
        m_playCommand, m_levelGrid, name, m_levelFile, std::filesystem::current_path(noFolder),
        [this] { m_application.wake(); }, pointed,
        ProjectFileOfLevel(m_levelFile, m_programFolder));
}

void MainWindow::stopGame() {
    if (!m_playRun)
        return;
    // Ended by the user: no box, as for a game F5 replaces.
    m_playRun.reset();
    m_application.display().takeInputFocus();
}

void MainWindow::takeNews() {
    tellRecoveryProblem();
    if (m_playRun) {
        if (const std::optional<platform::ChildEnd> end = m_playRun->end()) {
            m_playRun.reset();
            // The game's window has gone; without a window manager nothing else gives the
            // keyboard back.
            m_application.display().takeInputFocus();
            if (const std::optional<std::string> message = PlayEndMessage(*end))
                m_application.showText(*message); // the game's line as it wrote it
        }
    }
    if (m_watch) {
        if (m_watch->takeChange())
            reloadLevelFile();
        if (m_watch && m_watch->isGone())
            m_watch.reset();
    }
}

void MainWindow::followLevelFile() {
    followLevelFile(std::filesystem::absolute(level::PathOfName(m_filePanel->nameField().text())));
}

void MainWindow::followLevelFile(const std::filesystem::path& file) {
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

void MainWindow::forgetLevelFile() {
    m_watch.reset();
    m_levelFile.reset();
}

void MainWindow::reloadLevelFile() {
    // Read as a Load reads it, only the level's bytes, whatever is there now; read only, since
    // opening it for writing would tell the watch of a write again.
    level::LevelGrid written;
    try {
        written = level::ReadLevel(level::NameOfPath(*m_levelFile));
    } catch (const level::IoError&) {
        return; // gone, not a level a Load takes, or not a whole one (yet): a later write is
                // reported again
    }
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
    m_canvas->fill(kBlack);
    screen::RedrawAllCells(*m_canvas, m_tilePictures, m_levelGrid);
}

void MainWindow::openLeftLevel() {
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
            followLevelFile(level::PathOfName(copy.levelFile));
        } catch (const level::IoError&) {
            // Gone or not a whole level now: the cells are recovered over the level at hand.
        }
    }
    const level::LevelGrid before = m_levelGrid;
    m_levelGrid = copy.cells();
    m_history.recordGrid(before, m_levelGrid);
    m_filePanel->nameField().setText(copy.nameField);
    m_canvas->fill(kBlack);
    screen::RedrawAllCells(*m_canvas, m_tilePictures, m_levelGrid);
    m_recovery->take(*left);
    m_application.showMessage(
        RecoveredMessage(copy, static_cast<int>(level::ChangedCells(before, m_levelGrid).size())));
}

void MainWindow::tellRecoveryProblem() {
    if (m_recovery)
        if (const std::optional<std::string> problem = m_recovery->takeProblem())
            m_application.showMessage(*problem);
}

std::optional<std::string> MainWindow::keepVersionBeforeSave() {
    if (!m_recovery || !m_levelFile ||
        std::filesystem::absolute(level::PathOfName(m_filePanel->nameField().text())) !=
            *m_levelFile)
        return std::nullopt;
    return m_recovery->keepVersionBeforeSave(*m_levelFile, m_fileCells, m_levelGrid);
}

void MainWindow::replacePointedValue() {
    const std::optional<level::CellIndex> pointed = pointedCell();
    if (!pointed)
        return;
    const level::TileType from = m_levelGrid.cell(*pointed);
    const level::TileType to = m_selectedType;
    const level::CellRect area = selection().value_or(level::kWholeLevel);
    changeCells([&](level::LevelGrid& grid) { level::ReplaceValue(grid, area, from, to); });
}

} // namespace app
