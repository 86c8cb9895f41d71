/*
 * Builds the editor's window from a canvas, a selection frame and three panels. It wires the
 * palette, command and file-panel controls and the frame timer to the window's handlers. Showing
 * the window starts the surface, reads the project file and loads the start level. The canvas's
 * initialize callback then starts the frame timer, whose frames draw the screen and let recovery
 * observe the level. Every tool edit goes through changeCells, which records one history step and
 * redraws only changed cells, while loads and clears record the whole grid. The mark and the last
 * pointed cell together give the selection that the key tools act on.
 */
#include "app/MainWindow.h"

#include "app/LevelFolderRule.h"
#include "app/PageLevel.h"
#include "app/ProgramFolder.h"
#include "drawing/GridGeometry.h"
#include "level/LevelFile.h"
#include "level/LevelText.h"
#include "level/LevelTools.h"
#include "level/PathName.h"
#include "platform/Clipboard.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

namespace {

// The size the window has before startDrawing makes it cover the screen.
constexpr platform::Size kDesignedClientArea{507, 328};
// Fills the canvas before the whole level is drawn again.
constexpr platform::Pixel kBlack = 0;

// The cell under the pointer, if the pointer is known and over the grid.
std::optional<level::CellIndex> CellUnder(std::optional<platform::Point> pointer) {
    // Nullopt both when the pointer position is unknown and when it lies off the grid.
    return pointer ? drawing::kScreenGrid.cellAt(*pointer) : std::nullopt;
}

} // namespace

// m_programFolder starts as the level folder, not the program folder. arrangeScreen hands it to
// the file panel, so setProgramFolder must come before then.
MainWindow::MainWindow(platform::Application& application)
    : m_application(application),
      m_cursorPicture(drawing::LoadBuiltInPicture("cursor.bmp", platform::Transparency::ColourKeyed,
                                                  {255, 0, 255})),
      m_iconPicture(drawing::LoadBuiltInPicture("icon.bmp")),
      m_programFolder(LevelFolder(ProgramFolder())) {
    setSize(kDesignedClientArea);

    m_canvas = &addChild<screen::Canvas>(application);
    m_canvas->setSize(kDesignedClientArea);
    m_canvas->onInitialize = [this] { startDrawing(); };
    m_canvas->onMouseDown = [this](const platform::MouseButtonEvent& event) { paintCell(event); };

    // Over the canvas and under the panels, which never reach the grid.
    m_selectionFrame = &addChild<ui::SelectionFrame>();
    m_filePanel = &addChild<ui::FilePanel>();
    m_tilePalette = &addChild<ui::TilePalette>();
    m_commandPanel = &addChild<ui::CommandPanel>();

    // Palette buttons act on press, and each lambda captures its own type by value.
    for (level::TileType type = 0; type < level::kTileTypeCount; ++type) {
        ui::PictureButton& button = m_tilePalette->button(type);
        button.onMouseDown = [this, type](const platform::MouseButtonEvent& event) {
            chooseTileType(type, event);
        };
    }

    // Binds a member-function pointer to a button's release, so the command buttons and the
    // panel's close button act on mouse up.
    const auto wire = [&](ui::PictureButton& button,
                          void (MainWindow::*release)(const platform::MouseButtonEvent&)) {
        button.onMouseUp = [this, release](const platform::MouseButtonEvent& event) {
            (this->*release)(event);
        };
    };
    wire(m_commandPanel->button(ui::Command::New), &MainWindow::newLevel);
    wire(m_commandPanel->button(ui::Command::Load), &MainWindow::openForLoading);
    wire(m_commandPanel->button(ui::Command::Save), &MainWindow::openForSaving);
    wire(m_commandPanel->button(ui::Command::Exit), &MainWindow::exitProgram);
    wire(m_filePanel->closeButton(), &MainWindow::closeFilePanel);
    // Keys typed in the file list and in the name field reach the same keyDown as the window's own
    // keys, so the key table serves all three.
    m_filePanel->files().onDoubleClick = [this] { useChosenFile(); };
    m_filePanel->files().onKeyDown = [this](const platform::KeyEvent& event) { keyDown(event); };
    m_filePanel->nameField().onKeyDown = [this](const platform::KeyEvent& event) {
        keyDown(event);
    };

    m_frameTimer.onTimer = [this] { drawFrame(); };
    application.setIdleHandler(&m_frameTimer);
    // The offered function captures this, which is why the destructor withdraws it by offering an
    // empty function.
    OfferLevelToPage([this] {
        return PageLevel{m_filePanel->nameField().text(), level::EncodeLevel(m_levelGrid)};
    });
}

MainWindow::~MainWindow() {
    OfferLevelToPage({});
}

void MainWindow::arrangeScreen() {
    m_application.display().setCursor(m_cursorPicture, {0, 0});
    m_filePanel->hide();
    m_filePanel->setPosition({280, 340});
    m_tilePalette->setPosition({50, 360});
    m_commandPanel->setPosition({520, 355});
    // Button 0 shows the "cur" picture; buttons 1 and up show "typ" followed by their number.
    m_tilePalette->button(0).setImage(&m_pictures.find("cur"));
    for (level::TileType type = 1; type < level::kTileTypeCount; ++type)
        m_tilePalette->button(type).setImage(&m_pictures.find("typ" + std::to_string(type)));
    m_filePanel->setFolder(m_programFolder);
}

void MainWindow::shownEvent() {
    // The surface initialises once, when the window is first shown.
    m_canvas->initialize();
    // The start file is loaded only after the project file is read, and openLeftLevel runs last of
    // all.
    RemoveFoldersOfEndedEditors();
    readProjectFile();
    if (m_startFile)
        loadLevelNamed(level::NameOfPath(*m_startFile)); // level names are UTF-8
    openLeftLevel();
}

void MainWindow::startDrawing() {
    // The window now covers the screen.
    setSize(platform::kPictureSize);
    m_application.display().setIcon(m_iconPicture);
    // Without a drawable canvas, the timer stays off and no frame is drawn.
    if (m_canvas->canDraw())
        m_frameTimer.setState(screen::FrameTimer::State::Enabled);
}

// Recovery sees the grid, the field's name and the level file once per frame.
void MainWindow::drawFrame() {
    m_canvas->draw(m_pictures.find(drawing::kGridOverlayName), drawing::kScreenGrid.origin);
    m_canvas->draw(m_pictures.find("Author"), {600, 380});
    m_canvas->present();
    if (m_recovery)
        m_recovery->observe(m_levelGrid, m_filePanel->nameField().text(), m_levelFile);
}

void MainWindow::paintCell(const platform::MouseButtonEvent& event) {
    // A press in the grid area paints the cell under the pointer as it is read now, which may
    // have moved on since the press; a press elsewhere, or a pointer off the grid, paints nothing.
    if (!drawing::kScreenGrid.cellAt(event.position))
        return;
    if (const std::optional<level::CellIndex> cell = pointedCell()) {
        const level::TileType type = m_selectedType;
        changeCells([&](level::LevelGrid& grid) { grid.setCell(*cell, type); });
    }
}

void MainWindow::chooseTileType(level::TileType type, const platform::MouseButtonEvent&) {
    m_selectedType = type;
}

void MainWindow::newLevel(const platform::MouseButtonEvent&) {
    clearLevel();
}

void MainWindow::openForLoading(const platform::MouseButtonEvent&) {
    m_filePanel->open(ui::PanelState::OpenForLoading);
}

void MainWindow::openForSaving(const platform::MouseButtonEvent&) {
    m_filePanel->open(ui::PanelState::OpenForSaving);
}

void MainWindow::exitProgram(const platform::MouseButtonEvent&) {
    quit();
}

void MainWindow::closeFilePanel(const platform::MouseButtonEvent&) {
    m_filePanel->hide();
}

// The load takes the list's selected text, while the save takes the name field's text.
void MainWindow::useChosenFile() {
    if (m_filePanel->panelMode() == ui::PanelState::OpenForLoading)
        loadLevelNamed(m_filePanel->files().selectedText());
    if (m_filePanel->panelMode() == ui::PanelState::OpenForSaving)
        saveUnderFieldName();
}

void MainWindow::loadLevelNamed(const std::string& name) {
    m_filePanel->nameField().setText(name);
    loadUnderFieldName();
    m_filePanel->hide();
}

// The order decides precedence: an open message box takes keys before the name field, the list or
// the level.
platform::KeyFocus MainWindow::keyFocus() const {
    using platform::KeyFocus;
    if (m_application.messageBox())
        return KeyFocus::MessageBox;
    if (focusedControl() == &m_filePanel->nameField())
        return KeyFocus::NameField;
    // While the panel is shown the focus is in its list, or in the name field.
    return m_filePanel->isVisible() ? KeyFocus::FileList : KeyFocus::Level;
}

void MainWindow::keyDown(const platform::KeyEvent& event) {
    const platform::KeyFocus focus = keyFocus();
    // While typing in the name field the pointed cell is left as it is. Elsewhere it is refreshed
    // first, so a key acts on the cell under the pointer now.
    if (focus != platform::KeyFocus::NameField) {
        // The tools act on the cell under the pointer as it is now.
        followPointer(m_application.pointerPosition());
    }
    // Keys with no row for this focus do nothing.
    if (const std::optional<platform::KeyAction> action = platform::FindKeyAction(event, focus))
        act(*action, event);
}

void MainWindow::act(platform::KeyAction action, const platform::KeyEvent& event) {
    using platform::KeyAction;
    switch (action) {
    case KeyAction::SwitchPresentation:
        return; // made by the application object before any control sees the key
    case KeyAction::Undo:
        undoLevelChange();
        return;
    case KeyAction::Redo:
        redoLevelChange();
        return;
    case KeyAction::ChooseTileType:
        chooseTypeOfDigit(event.key);
        return;
    case KeyAction::ChoosePointedType:
        pickTypeUnderPointer();
        return;
    case KeyAction::Play:
        playLevel();
        return;
    case KeyAction::StopGame:
        stopGame();
        return;
    case KeyAction::Fill:
        fillCells();
        return;
    case KeyAction::ReplacePointedValue:
        replacePointedValue();
        return;
    case KeyAction::SetMark:
        setMarkAtPointer();
        return;
    case KeyAction::DropMark:
        setMark(std::nullopt);
        return;
    case KeyAction::EmptySelection:
        emptySelection();
        return;
    case KeyAction::Copy:
        copyCells();
        return;
    case KeyAction::Cut:
        cutSelection();
        return;
    case KeyAction::Paste:
        pasteAtPointer();
        return;
    case KeyAction::ShiftLeft:
        shiftCells(level::ShiftDirection::Left);
        return;
    case KeyAction::ShiftRight:
        shiftCells(level::ShiftDirection::Right);
        return;
    case KeyAction::ShiftUp:
        shiftCells(level::ShiftDirection::Up);
        return;
    case KeyAction::ShiftDown:
        shiftCells(level::ShiftDirection::Down);
        return;
    case KeyAction::MirrorLeftRight:
        mirrorCells(level::MirrorAxis::LeftRight);
        return;
    case KeyAction::MirrorTopBottom:
        mirrorCells(level::MirrorAxis::TopBottom);
        return;
    case KeyAction::SaveUnderFieldName:
        saveUnderFieldName();
        return;
    }
}

// The digit keys are the palette's pictures in their order, one for each.
static_assert([] {
    level::TileType digits = 0;
    for (const platform::KeyBinding& binding : platform::kKeyTable)
        if (binding.action == platform::KeyAction::ChooseTileType &&
            binding.key != platform::DigitKey(digits++))
            return false;
    return digits == level::kTileTypeCount;
}());

void MainWindow::chooseTypeOfDigit(platform::Key digit) {
    // Takes the key's value minus '0', so a key whose value is '3' selects type 3.
    m_selectedType = static_cast<level::TileType>(static_cast<int>(digit) - '0');
}

// With a selection, the rectangle is filled. Without one, the fill floods from the cell under the
// pointer. Off the grid, nothing happens.
void MainWindow::fillCells() {
    const level::TileType type = m_selectedType;
    if (const std::optional<level::CellRect> selected = selection())
        changeCells([&](level::LevelGrid& grid) { level::FillCells(grid, *selected, type); });
    else if (const std::optional<level::CellIndex> pointed = pointedCell())
        changeCells([&](level::LevelGrid& grid) { level::FloodFill(grid, *pointed, type); });
}

void MainWindow::setMarkAtPointer() {
    if (const std::optional<level::CellIndex> pointed = pointedCell())
        setMark(*pointed);
}

void MainWindow::emptySelection() {
    if (const std::optional<level::CellRect> selected = selection())
        changeCells([&](level::LevelGrid& grid) { level::FillCells(grid, *selected, 0); });
}

void MainWindow::cutSelection() {
    if (!selection())
        return;
    // Copying comes before emptying, so the clipboard holds the cells as they were; emptying
    // writes 0.
    copyCells();
    emptySelection();
}

void MainWindow::pasteAtPointer() {
    if (const std::optional<level::CellIndex> pointed = pointedCell())
        pasteCells(*pointed);
}

void MainWindow::shiftCells(level::ShiftDirection direction) {
    // Without a mark, the tool acts on the whole level.
    const level::CellRect area = selection().value_or(level::kWholeLevel);
    changeCells([&](level::LevelGrid& grid) { level::ShiftCells(grid, area, direction); });
}

void MainWindow::mirrorCells(level::MirrorAxis axis) {
    const level::CellRect area = selection().value_or(level::kWholeLevel);
    changeCells([&](level::LevelGrid& grid) { level::MirrorCells(grid, area, axis); });
}

void MainWindow::pointerMoveEvent(platform::Point position) {
    followPointer(position);
}

// Unlike m_pointedCell, this is nullopt once the pointer leaves the grid.
std::optional<level::CellIndex> MainWindow::pointedCell() const {
    return CellUnder(m_application.pointerPosition());
}

void MainWindow::followPointer(std::optional<platform::Point> pointer) {
    const std::optional<level::CellIndex> cell = CellUnder(pointer);
    // Off the grid, m_pointedCell keeps the last grid cell, so a selection survives the pointer
    // leaving the grid. The frame is only moved while a mark is set.
    if (!cell || *cell == m_pointedCell)
        return;
    m_pointedCell = *cell;
    if (m_mark)
        m_selectionFrame->setSelection(selection());
}

std::optional<level::CellRect> MainWindow::selection() const {
    if (!m_mark)
        return std::nullopt;
    return level::RectBetween(*m_mark, m_pointedCell);
}

void MainWindow::setMark(std::optional<level::CellIndex> cell) {
    m_mark = cell;
    // The pointed cell moves to the new mark, so the selection spans from the mark to itself until
    // the pointer reaches another cell.
    if (cell)
        m_pointedCell = *cell;
    // Dropping the mark passes nullopt, which takes the frame's selection away.
    m_selectionFrame->setSelection(selection());
}

// The grid is copied before the tool runs, and the two grids are compared afterwards. The tool
// itself therefore never deals with history or drawing.
void MainWindow::changeCells(const std::function<void(level::LevelGrid&)>& tool) {
    const level::LevelGrid before = m_levelGrid;
    tool(m_levelGrid);
    const std::vector<level::CellChange> changes = level::ChangedCells(before, m_levelGrid);
    m_history.recordCells(changes);
    for (const level::CellChange& change : changes)
        screen::RedrawCell(*m_canvas, m_tilePictures, m_levelGrid, change.cell);
}

// With a selection, only the selected block goes to the clipboard as text.
void MainWindow::copyCells() {
    // The whole level is copied as `pelkar-level show` prints it, header included.
    if (const std::optional<level::CellRect> selected = selection())
        platform::SetClipboardText(level::BlockToText(level::CopyCells(m_levelGrid, *selected)));
    else
        platform::SetClipboardText(level::LevelToText(m_levelGrid));
}

void MainWindow::pasteCells(level::CellIndex at) {
    // Whatever program put it there: text that is not a block of cells changes nothing.
    const std::string text = platform::GetClipboardText();
    level::CellBlock block;
    try {
        block = level::BlockFromText(text);
    } catch (const level::LevelTextError&) {
        return;
    }
    // The block goes in at the pointed cell's column and row, as one history step.
    changeCells([&](level::LevelGrid& grid) {
        level::PasteCells(grid, block, level::ColumnOf(at), level::RowOf(at));
    });
}

void MainWindow::undoLevelChange() {
    // Nullopt when there is nothing to undo; otherwise only the cells the undo touched are drawn
    // again.
    if (const std::optional<level::TouchedCells> touched = m_history.undo(m_levelGrid))
        showTouchedCells(*touched);
}

void MainWindow::redoLevelChange() {
    if (const std::optional<level::TouchedCells> touched = m_history.redo(m_levelGrid))
        showTouchedCells(*touched);
}

void MainWindow::showTouchedCells(const level::TouchedCells& touched) {
    for (const level::CellIndex cell : touched)
        screen::RedrawCell(*m_canvas, m_tilePictures, m_levelGrid, cell);
}

void MainWindow::pickTypeUnderPointer() {
    const std::optional<level::CellIndex> cell = pointedCell();
    // A cell holding a value that is not a tile type leaves the selected type unchanged.
    if (cell && level::IsTileType(m_levelGrid.cell(*cell)))
        m_selectedType = m_levelGrid.cell(*cell);
}

void MainWindow::loadUnderFieldName() {
    // Whatever the load put into the grid is a change, a partial read that failed included.
    const level::LevelGrid before = m_levelGrid;
    // The mark is dropped and the canvas blackened before the load starts.
    setMark(std::nullopt);
    m_canvas->fill(kBlack);
    try {
        level::LoadLevel(m_filePanel->nameField().text(), m_levelGrid);
    } catch (...) {
        // Even on failure, the grid's change is recorded and the file is no longer followed before
        // the error goes to the caller.
        m_history.recordGrid(before, m_levelGrid);
        forgetLevelFile();
        throw;
    }
    m_history.recordGrid(before, m_levelGrid);
    // Only a load that succeeded draws every cell and follows the file named in the field.
    screen::RedrawAllCells(*m_canvas, m_tilePictures, m_levelGrid);
    followLevelFile();
}

void MainWindow::saveUnderFieldName() {
    // The other program's version is kept before the save replaces it. Its message is shown only
    // after the save succeeds and the panel is hidden.
    const std::optional<std::string> kept = keepVersionBeforeSave();
    level::SaveLevel(m_filePanel->nameField().text(), m_levelGrid);
    followLevelFile();
    m_filePanel->hide();
    if (kept)
        m_application.showMessage(*kept);
}

void MainWindow::clearLevel() {
    const level::LevelGrid before = m_levelGrid;
    setMark(std::nullopt);
    m_canvas->fill(kBlack);
    level::ClearGrid(m_levelGrid);
    // The clear is one history step for the whole grid, so it can be undone.
    m_history.recordGrid(before, m_levelGrid);
    if (m_recovery)
        m_recovery->settle(m_levelGrid);
}

void MainWindow::quit() {
    // Recovery is ended before the canvas is finalized and the application quits.
    if (m_recovery)
        m_recovery->end();
    m_canvas->finalize();
    m_application.quit(platform::ExitStatus::Success);
}

} // namespace app
