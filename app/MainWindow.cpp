#include "app/MainWindow.h"

#include "app/LevelFolderRule.h"
#include "app/PageLevel.h"
#include "app/ProgramFolder.h"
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

constexpr platform::Size kDesignedClientArea{507, 328};
constexpr platform::Pixel kBlack = 0;

} // namespace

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

    for (level::TileType type = 0; type < level::kTileTypeCount; ++type) {
        ui::PictureButton& button = m_tilePalette->button(type);
        button.onMouseDown = [this, type](const platform::MouseButtonEvent& event) {
            chooseTileType(type, event);
        };
    }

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
    m_filePanel->files().onDoubleClick = [this] { useChosenFile(); };
    m_filePanel->files().onKeyDown = [this](const platform::KeyEvent& event) {
        levelKeyDown(event);
    };
    m_filePanel->nameField().onKeyDown = [this](const platform::KeyEvent& event) {
        saveOnEnter(event);
    };

    m_frameTimer.onTimer = [this] { drawFrame(); };
    application.setIdleHandler(&m_frameTimer);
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
    m_tilePalette->button(0).setImage(&m_pictures.find("cur"));
    for (level::TileType type = 1; type < level::kTileTypeCount; ++type)
        m_tilePalette->button(type).setImage(&m_pictures.find("typ" + std::to_string(type)));
    m_filePanel->setFolder(m_programFolder);
}

void MainWindow::shownEvent() {
    // The surface initialises once, when the window is first shown.
    m_canvas->initialize();
    RemoveFoldersOfEndedEditors();
    readProjectFile();
    if (m_startFile)
        loadLevelNamed(level::NameOfPath(*m_startFile)); // level names are UTF-8
}

void MainWindow::startDrawing() {
    // The window now covers the screen.
    setSize(platform::kPictureSize);
    m_application.display().setIcon(m_iconPicture);
    if (m_canvas->canDraw())
        m_frameTimer.setState(screen::FrameTimer::State::Enabled);
}

void MainWindow::drawFrame() {
    m_canvas->draw(m_pictures.find(drawing::kGridOverlayName), drawing::kGridOverlayOrigin);
    m_canvas->draw(m_pictures.find("Author"), {600, 380});
    m_canvas->present();
}

void MainWindow::paintCell(const platform::MouseButtonEvent& event) {
    const std::optional<platform::Point> pointer = m_application.pointerPosition();
    const std::optional<level::CellIndex> pointed =
        pointer ? level::CellAtPoint({pointer->x, pointer->y}) : std::nullopt;
    const level::TileType before = pointed ? m_levelGrid.cell(*pointed) : 0;
    if (const std::optional<level::CellIndex> painted = screen::PlaceTile(
            *m_canvas, m_tilePictures, m_levelGrid, m_selectedType, event.position, pointer))
        m_history.recordCell(*painted, before, m_levelGrid.cell(*painted));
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

void MainWindow::saveOnEnter(const platform::KeyEvent& event) {
    if (event.key == platform::Key::Enter)
        saveUnderFieldName();
}

void MainWindow::levelKeyDown(const platform::KeyEvent& event) {
    constexpr auto control = static_cast<platform::Modifiers>(platform::Modifier::Control);
    constexpr auto shift = static_cast<platform::Modifiers>(platform::Modifier::Shift);
    const int code = static_cast<int>(event.key);
    if (event.modifiers == control && event.key == platform::Key::Z)
        undoLevelChange();
    else if ((event.modifiers == control && event.key == platform::Key::Y) ||
             (event.modifiers == (control | shift) && event.key == platform::Key::Z))
        redoLevelChange();
    else if (event.modifiers == 0 && code >= '0' && code < '0' + level::kTileTypeCount)
        m_selectedType = code - '0'; // as a press on that palette picture
    else if (event.modifiers == 0 && event.key == platform::Key::Q)
        pickTypeUnderPointer();
    else if (event.modifiers == 0 && event.key == platform::Key::F5)
        playLevel();
    else
        useToolKey(event);
}

void MainWindow::useToolKey(const platform::KeyEvent& event) {
    using platform::Key;
    constexpr auto control = static_cast<platform::Modifiers>(platform::Modifier::Control);
    constexpr auto shift = static_cast<platform::Modifiers>(platform::Modifier::Shift);
    followPointer(m_application.pointerPosition());
    const std::optional<level::CellIndex> pointed = pointedCell();
    const std::optional<level::CellRect> selected = selection();
    const level::CellRect area = selected.value_or(level::kWholeLevel);
    const level::TileType type = m_selectedType;
    if (event.modifiers == control) {
        switch (event.key) {
        case Key::C:
            copyCells();
            return;
        case Key::X:
            if (selected) {
                copyCells();
                changeCells([&](level::LevelGrid& grid) { level::FillCells(grid, area, 0); });
            }
            return;
        case Key::V:
            if (pointed)
                pasteCells(*pointed);
            return;
        default:
            return;
        }
    }
    if (event.modifiers == shift && event.key == Key::F) {
        replacePointedValue();
        return;
    }
    if (event.modifiers != 0)
        return;
    // With the file panel shown the arrow keys belong to its list.
    const bool arrowsFree = !m_filePanel->isVisible();
    switch (event.key) {
    case Key::F:
        if (selected)
            changeCells([&](level::LevelGrid& grid) { level::FillCells(grid, area, type); });
        else if (pointed)
            changeCells([&](level::LevelGrid& grid) { level::FloodFill(grid, *pointed, type); });
        return;
    case Key::M:
        if (pointed)
            setMark(*pointed);
        return;
    case Key::Escape:
        setMark(std::nullopt);
        return;
    case Key::Delete:
        if (selected)
            changeCells([&](level::LevelGrid& grid) { level::FillCells(grid, area, 0); });
        return;
    case Key::H:
    case Key::V: {
        const level::MirrorAxis axis =
            event.key == Key::H ? level::MirrorAxis::LeftRight : level::MirrorAxis::TopBottom;
        changeCells([&](level::LevelGrid& grid) { level::MirrorCells(grid, area, axis); });
        return;
    }
    case Key::Left:
    case Key::Right:
    case Key::Up:
    case Key::Down: {
        if (!arrowsFree)
            return;
        const level::ShiftDirection direction =
            event.key == Key::Left    ? level::ShiftDirection::Left
            : event.key == Key::Right ? level::ShiftDirection::Right
            : event.key == Key::Up    ? level::ShiftDirection::Up
                                      : level::ShiftDirection::Down;
        changeCells([&](level::LevelGrid& grid) { level::ShiftCells(grid, area, direction); });
        return;
    }
    default:
        return;
    }
}

void MainWindow::pointerMoveEvent(platform::Point position) {
    followPointer(position);
}

std::optional<level::CellIndex> MainWindow::pointedCell() const {
    const std::optional<platform::Point> pointer = m_application.pointerPosition();
    return pointer ? level::CellAtPoint({pointer->x, pointer->y}) : std::nullopt;
}

void MainWindow::followPointer(std::optional<platform::Point> pointer) {
    const std::optional<level::CellIndex> cell =
        pointer ? level::CellAtPoint({pointer->x, pointer->y}) : std::nullopt;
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
    if (cell)
        m_pointedCell = *cell;
    m_selectionFrame->setSelection(selection());
}

void MainWindow::changeCells(const std::function<void(level::LevelGrid&)>& tool) {
    const level::LevelGrid before = m_levelGrid;
    tool(m_levelGrid);
    const std::vector<level::CellChange> changes = level::ChangedCells(before, m_levelGrid);
    m_history.recordCells(changes);
    for (const level::CellChange& change : changes)
        screen::RedrawCell(*m_canvas, m_tilePictures, m_levelGrid, change.cell);
}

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
    changeCells([&](level::LevelGrid& grid) {
        level::PasteCells(grid, block, level::ColumnOf(at), level::RowOf(at));
    });
}

void MainWindow::undoLevelChange() {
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
    const std::optional<platform::Point> pointer = m_application.pointerPosition();
    if (!pointer)
        return;
    const std::optional<level::CellIndex> cell = level::CellAtPoint({pointer->x, pointer->y});
    if (cell && level::IsTileType(m_levelGrid.cell(*cell)))
        m_selectedType = m_levelGrid.cell(*cell);
}

void MainWindow::loadUnderFieldName() {
    // Whatever the load put into the grid is a change, a partial read that failed included.
    const level::LevelGrid before = m_levelGrid;
    setMark(std::nullopt);
    m_canvas->fill(kBlack);
    try {
        level::LoadLevel(m_filePanel->nameField().text(), m_levelGrid);
    } catch (...) {
        m_history.recordGrid(before, m_levelGrid);
        forgetLevelFile();
        throw;
    }
    m_history.recordGrid(before, m_levelGrid);
    screen::RedrawAllCells(*m_canvas, m_tilePictures, m_levelGrid);
    followLevelFile();
}

void MainWindow::saveUnderFieldName() {
    level::SaveLevel(m_filePanel->nameField().text(), m_levelGrid);
    followLevelFile();
    m_filePanel->hide();
}

void MainWindow::clearLevel() {
    const level::LevelGrid before = m_levelGrid;
    setMark(std::nullopt);
    m_canvas->fill(kBlack);
    level::ClearGrid(m_levelGrid);
    m_history.recordGrid(before, m_levelGrid);
}

void MainWindow::quit() {
    m_canvas->finalize();
    m_application.quit(platform::ExitStatus::Success);
}

} // namespace app
