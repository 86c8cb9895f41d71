// The main window: the drawing surface with the selection frame and the file, palette and command
// panels laid over it, and every event handler of the editor. The level being edited, the
// selected tile type and the mark of the selection live here for the whole run, with the history
// of the changes made to the level.
#pragma once

#include "app/Playing.h"
#include "app/Recovery.h"
#include "level/CellBlock.h"
#include "level/FileWatch.h"
#include "level/LevelGrid.h"
#include "level/LevelHistory.h"
#include "platform/Application.h"
#include "platform/Image.h"
#include "screen/DXDraw.h"
#include "screen/DXImageList.h"
#include "screen/DXTimer.h"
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

class TForm1 : public platform::MainWindow {
public:
    explicit TForm1(platform::Application& application);
    // Takes back the level it offered the page.
    ~TForm1() override;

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
    screen::DXDraw& dxDraw() { return *DXDraw; }
    const screen::DXImageList& imageList() const { return DXImageList; }
    screen::DXTimer& timer() { return DXTimer; }
    ui::FilePanel& filePanel() { return *pnl; }
    ui::TilePalette& palette() { return *pnl2; }
    ui::CommandPanel& commands() { return *pnl3; }
    const ui::SelectionFrame& selectionFrame() const { return *m_selectionFrame; }
    const std::optional<level::CellIndex>& mark() const { return m_mark; }
    const std::string& playCommand() const { return m_playCommand; }
    // The last run of the play command while it runs or its end has not been taken yet.
    const GameRun* game() const { return m_game.get(); }
    // The file the level was loaded from or last saved to, and whether it is being watched.
    const std::optional<std::filesystem::path>& levelFile() const { return m_levelFile; }
    bool isWatchingLevelFile() const { return m_watch != nullptr; }

    // Start-up steps.
    void FormActivate();
    void DXDrawInitialize();
    void DXTimerTimer();

    // Painting and the palette.
    void DXDrawMouseDown(const platform::MouseButtonEvent& event);
    void typMouseDown(level::TileType type, const platform::MouseButtonEvent& event);

    // Commands and the file panel.
    void nwMouseUp(const platform::MouseButtonEvent& event);
    void loaMouseUp(const platform::MouseButtonEvent& event);
    void savMouseUp(const platform::MouseButtonEvent& event);
    void extMouseUp(const platform::MouseButtonEvent& event);
    void closMouseUp(const platform::MouseButtonEvent& event);
    void filesDblClick();
    void namefKeyDown(const platform::KeyEvent& event);

    // Keys that act on the level: with no control focused, or from the file list.
    void FormKeyDown(const platform::KeyEvent& event);

    // F5: the play command on the level as it is in the editor.
    void playLevel();
    // What other threads woke the loop for: the end of the last run, a write to the level file.
    void takeNews();

    // Leaves full screen, restoring the desktop's mode, and ends the program at once.
    void Quit();

protected:
    void activateEvent() override { FormActivate(); }
    void shownEvent() override;
    void keyDownEvent(const platform::KeyEvent& event) override { FormKeyDown(event); }
    void pointerMoveEvent(platform::Point position) override;
    void wakeEvent() override { takeNews(); }

private:
    void newLevel();
    void saveUnderFieldName();
    void loadLevelNamed(const std::string& name);
    void loadUnderFieldName();
    void undoLevelChange();
    void redoLevelChange();
    void showTouchedCells(const level::TouchedCells& touched);
    void pickTypeUnderPointer();

    // The keys of the selection and of the tools that change many cells.
    void useToolKey(const platform::KeyEvent& event);
    // The cell under the pointer now, if any.
    std::optional<level::CellIndex> pointedCell() const;
    // Takes the cell under `pointer` as the pointed cell when there is one, and moves the frame.
    void followPointer(std::optional<platform::Point> pointer);
    // From the mark to the last cell the pointer was over; nothing without a mark.
    std::optional<level::CellRect> selection() const;
    void setMark(std::optional<level::CellIndex> cell);
    // Runs a tool on the level: one step in the history for what it changed, and only the
    // changed cells drawn again.
    void changeCells(const std::function<void(level::LevelGrid&)>& tool);
    void copyCells();
    void pasteCells(level::CellIndex at);
    // Shift+F: every cell holding the pointed cell's value, in the selection or everywhere.
    void replacePointedValue();

    // The level file and the play command (TForm1Loop.cpp).
    void readProjectFile();
    // The level was loaded from or saved to the file the name field names: it is watched.
    void followLevelFile();
    void followLevelFile(const std::filesystem::path& file);
    void forgetLevelFile();
    // Another program wrote the level file: loaded again unless the editor holds changes.
    void reloadLevelFile();
    // Recovery (TForm1Loop.cpp): the level a last run left unsaved, opened at start; the box for
    // a state folder that cannot be written; the version another program wrote, kept before a
    // save replaces it (what to tell after the save).
    void openLeftLevel();
    void tellRecoveryProblem();
    std::optional<std::string> keepVersionBeforeSave();

    platform::Application& m_application;
    screen::DXImageList DXImageList;
    screen::TilePictures m_tilePictures{DXImageList};
    screen::DXTimer DXTimer;
    platform::Image m_cursorPicture;
    platform::Image m_iconPicture;
    std::filesystem::path m_programFolder;
    std::optional<std::filesystem::path> m_startFile;

    screen::DXDraw* DXDraw = nullptr;
    ui::FilePanel* pnl = nullptr;
    ui::TilePalette* pnl2 = nullptr;
    ui::CommandPanel* pnl3 = nullptr;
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
    std::unique_ptr<GameRun> m_game;
    Recovery* m_recovery = nullptr;
};

} // namespace app
