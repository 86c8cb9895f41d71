// The main window: the canvas with the selection frame and the file, palette and command
// panels laid over it, and every event handler of the editor. The level being edited, the
// selected tile type and the mark of the selection live here for the whole run, with the history
// of the changes made to the level.
#pragma once

#include "app/Playing.h"
#include "app/Recovery.h"
#include "application/Application.h"
#include "application/KeyTable.h"
#include "drawing/PictureCatalogue.h"
#include "level/CellBlock.h"
#include "level/FileWatch.h"
#include "level/LevelGrid.h"
#include "level/LevelHistory.h"
#include "level/LevelTools.h"
#include "pixels/Image.h"
#include "screen/Canvas.h"
#include "screen/FrameTimer.h"
#include "screen/Tiles.h"
#include "ui/CommandPanel.h"
#include "ui/FilePanel.h"
#include "ui/SelectionFrame.h"
#include "ui/TilePalette.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace app {

inline constexpr char kApplicationTitle[] = "Pelkar_Editor";

class MainWindow : public platform::TopLevelWindow {
public:
    explicit MainWindow(platform::Application& application);
    // Takes back the level it offered the page.
    ~MainWindow() override;

    // Where the file list points at start; the program's own folder unless a test says otherwise.
    void setProgramFolder(std::filesystem::path folder) { m_programFolder = std::move(folder); }
    // A level to load, as a double-click on the list loads it, once the window has been shown.
    void loadAtStart(std::filesystem::path file) { m_startFile = std::move(file); }
    // What F5 runs, given on the command line: the project file is then not read. Empty: none.
    void setPlayCommand(std::string command) {
        m_playCommand = std::move(command);
        m_playCommandGiven = true;
    }

    // Keeps the unsaved level in recovery's copy, and opens a copy a last run left.
    void keepRecoveryIn(Recovery& recovery) { m_recovery = &recovery; }

    level::LevelGrid& levelGrid() { return m_levelGrid; }
    const level::LevelHistory& history() const { return m_history; }
    level::TileType selectedType() const { return m_selectedType; }
    screen::Canvas& canvas() { return *m_canvas; }
    const drawing::PictureCatalogue& pictures() const { return m_pictures; }
    screen::FrameTimer& frameTimer() { return m_frameTimer; }
    ui::FilePanel& filePanel() { return *m_filePanel; }
    ui::TilePalette& tilePalette() { return *m_tilePalette; }
    ui::CommandPanel& commandPanel() { return *m_commandPanel; }
    const ui::SelectionFrame& selectionFrame() const { return *m_selectionFrame; }
    const std::optional<level::CellIndex>& mark() const { return m_mark; }
    const std::string& playCommand() const { return m_playCommand; }
    // The last run of the play command while it runs or its end has not been taken yet.
    const PlayRun* playRun() const { return m_playRun.get(); }
    // The file the level was loaded from or last saved to, and whether it is being watched.
    const std::optional<std::filesystem::path>& levelFile() const { return m_levelFile; }
    bool isWatchingLevelFile() const { return m_watch != nullptr; }

    // Start-up steps.
    void arrangeScreen();
    void startDrawing();
    void drawFrame();

    // Painting and the palette. A press paints the cell under the pointer through changeCells.
    void paintCell(const platform::MouseButtonEvent& event);
    void chooseTileType(level::TileType type, const platform::MouseButtonEvent& event);

    // Commands and the file panel.
    void newLevel(const platform::MouseButtonEvent& event);
    void openForLoading(const platform::MouseButtonEvent& event);
    void openForSaving(const platform::MouseButtonEvent& event);
    void exitProgram(const platform::MouseButtonEvent& event);
    void closeFilePanel(const platform::MouseButtonEvent& event);
    void useChosenFile();

    // Every key the window, the file list or the name field gets: the row of the key table
    // (application/KeyTable.h) for the key in the focus it came in names the action to take.
    void keyDown(const platform::KeyEvent& event);
    platform::KeyFocus keyFocus() const;

    // F5: the play command on the level as it is in the editor.
    void playLevel();
    // Shift+F5: ends the running game and what it started, if one runs.
    void stopGame();
    // What other threads woke the loop for: the end of the last run, a write to the level file.
    void takeNews();

    // Leaves full screen, restoring the desktop's mode, and ends the program at once.
    void quit();

protected:
    void activateEvent() override { arrangeScreen(); }
    void shownEvent() override;
    void keyDownEvent(const platform::KeyEvent& event) override { keyDown(event); }
    void pointerMoveEvent(platform::Point position) override;
    void wakeEvent() override { takeNews(); }

private:
    void clearLevel();
    void saveUnderFieldName();
    void loadLevelNamed(const std::string& name);
    void loadUnderFieldName();
    void undoLevelChange();
    void redoLevelChange();
    void showTouchedCells(const level::TouchedCells& touched);
    void pickTypeUnderPointer();

    // The handler of each action of the key table but the switch between full screen and the
    // window, which the application object makes.
    void act(platform::KeyAction action, const platform::KeyEvent& event);
    void chooseTypeOfDigit(platform::Key digit);
    // The keys' tools: on the selection, or without a mark on the cell under the pointer or on
    // the whole level.
    void fillCells();
    void setMarkAtPointer();
    void emptySelection();
    void cutSelection();
    void pasteAtPointer();
    void shiftCells(level::ShiftDirection direction);
    void mirrorCells(level::MirrorAxis axis);
    // The cell under the pointer now, if any.
    std::optional<level::CellIndex> pointedCell() const;
    // Takes the cell under `pointer` as the pointed cell when there is one, and moves the frame.
    void followPointer(std::optional<platform::Point> pointer);
    // From the mark to the last cell the pointer was over; nothing without a mark.
    std::optional<level::CellRect> selection() const;
    void setMark(std::optional<level::CellIndex> cell);
    // Every change of cells, a press's one cell as a tool's many, runs here: the change on the
    // level, one step in the history for what it changed, and only the changed cells drawn again.
    void changeCells(const std::function<void(level::LevelGrid&)>& tool);
    void copyCells();
    void pasteCells(level::CellIndex at);
    // Shift+F: every cell holding the pointed cell's value, in the selection or everywhere.
    void replacePointedValue();

    // The level file and the play command (MainWindowPlayAndReload.cpp).
    void readProjectFile();
    // The level was loaded from or saved to the file the name field names: it is watched.
    void followLevelFile();
    void followLevelFile(const std::filesystem::path& file);
    void forgetLevelFile();
    // Another program wrote the level file: loaded again unless the editor holds changes.
    void reloadLevelFile();
    // Recovery (MainWindowPlayAndReload.cpp): the level a last run left unsaved, opened at start;
    // the box for a state folder that cannot be written; the version another program wrote, kept
    // before a save replaces it (what to tell after the save).
    void openLeftLevel();
    void tellRecoveryProblem();
    std::optional<std::string> keepVersionBeforeSave();

    platform::Application& m_application;
    drawing::PictureCatalogue m_pictures;
    drawing::TilePictures m_tilePictures{m_pictures};
    screen::FrameTimer m_frameTimer;
    platform::Image m_cursorPicture;
    platform::Image m_iconPicture;
    std::filesystem::path m_programFolder;
    std::optional<std::filesystem::path> m_startFile;

    screen::Canvas* m_canvas = nullptr;
    ui::FilePanel* m_filePanel = nullptr;
    ui::TilePalette* m_tilePalette = nullptr;
    ui::CommandPanel* m_commandPanel = nullptr;
    ui::SelectionFrame* m_selectionFrame = nullptr;

    level::LevelGrid m_levelGrid;
    level::TileType m_selectedType = 0;
    level::LevelHistory m_history;
    std::optional<level::CellIndex> m_mark;
    level::CellIndex m_pointedCell = 0; // the last cell the pointer was over

    std::string m_playCommand;
    bool m_playCommandGiven = false;
    std::optional<std::filesystem::path> m_levelFile;
    level::LevelGrid m_fileCells; // what m_levelFile held when loaded, saved or loaded again
    std::unique_ptr<level::FileWatch> m_watch;
    std::unique_ptr<PlayRun> m_playRun;
    Recovery* m_recovery = nullptr;
};

} // namespace app
