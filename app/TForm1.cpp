/*
 * The editor window: it builds the drawing surface, a selection frame and three panels, wires
 * their buttons and keys to its handlers, and keeps the level grid, the undo history and the
 * recovery copy in step. Painting and the keyboard tools change cells in m_levelGrid, record the
 * change in m_history and redraw only the changed cells, while undo and redo redraw the cells they
 * touched. Load and New replace the whole grid and record it as one step. The selection is the
 * rectangle between a mark set with M and the cell under the pointer. Each timer tick draws the
 * overlay, presents the frame, and hands the grid, name field and level file to the recovery,
 * which keeps a copy while they differ from the settled level.
 */
#include "app/TForm1.h"

#include "app/LevelFolderRule.h"
#include "app/PageLevel.h"
#include "app/ProgramFolder.h"
#include "level/LevelFile.h"
#include "level/LevelText.h"
#include "level/LevelTools.h"
#include "platform/Clipboard.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

namespace {

// The size the window is laid out at before the surface initialises; DXDrawInitialize then grows
// the window to the full picture size.
constexpr platform::Size kDesignedClientArea{507, 328};
constexpr platform::Pixel kBlack = 0;

} // namespace

TForm1::TForm1(platform::Application& application)
    : m_application(application),
      m_cursorPicture(screen::LoadBuiltInPicture("cursor.bmp", platform::Transparency::ColourKeyed,
                                                 {255, 0, 255})),
      m_iconPicture(screen::LoadBuiltInPicture("icon.bmp")),
      m_programFolder(LevelFolder(ProgramFolder())) {
    setSize(kDesignedClientArea);

    DXDraw = &addChild<screen::DXDraw>(application);
    DXDraw->setSize(kDesignedClientArea);
    DXDraw->onInitialize = [this] { DXDrawInitialize(); };
    DXDraw->onMouseDown = [this](const platform::MouseButtonEvent& event) {
        DXDrawMouseDown(event);
    };

    // Over the canvas and under the panels, which never reach the grid.
    m_selectionFrame = &addChild<ui::SelectionFrame>();
    pnl = &addChild<ui::FilePanel>();
    pnl2 = &addChild<ui::TilePalette>();
    pnl3 = &addChild<ui::CommandPanel>();

    // Each palette button selects its own type when pressed; the type is captured by value, so
    // each handler keeps its own number.
    for (level::TileType type = 0; type < level::kTileTypeCount; ++type) {
        ui::PictureButton& button = pnl2->button(type);
        button.onMouseDown = [this, type](const platform::MouseButtonEvent& event) {
            typMouseDown(type, event);
        };
    }

    // Binds a button's release to a member function pointer, so the four commands and the panel's
    // close button share one handler shape.
    const auto wire = [&](ui::PictureButton& button,
                          void (TForm1::*release)(const platform::MouseButtonEvent&)) {
        button.onMouseUp = [this, release](const platform::MouseButtonEvent& event) {
            (this->*release)(event);
        };
    };
    wire(pnl3->button(ui::Command::New), &TForm1::nwMouseUp);
    wire(pnl3->button(ui::Command::Load), &TForm1::loaMouseUp);
    wire(pnl3->button(ui::Command::Save), &TForm1::savMouseUp);
    wire(pnl3->button(ui::Command::Exit), &TForm1::extMouseUp);
    wire(pnl->closeButton(), &TForm1::closMouseUp);
    pnl->files().onDoubleClick = [this] { filesDblClick(); };
    // Keys pressed in the file list go to FormKeyDown, so undo, the number keys and the tools
    // still work while the list has focus; the name field only reacts to Enter, by saving.
    pnl->files().onKeyDown = [this](const platform::KeyEvent& event) { FormKeyDown(event); };
    pnl->nameField().onKeyDown = [this](const platform::KeyEvent& event) { namefKeyDown(event); };

    DXTimer.onTimer = [this] { DXTimerTimer(); };
    application.setIdleHandler(&DXTimer);
    // The lambda reads the name field and encodes the grid only when the page calls it, so the
    // page always gets the level as it is at that moment.
    OfferLevelToPage([this] {
        return PageLevel{pnl->nameField().text(), level::EncodeLevel(m_levelGrid)};
    });
}

TForm1::~TForm1() {
    // Withdraws the offer, so the page's callback no longer reaches a destroyed form.
    OfferLevelToPage({});
}

void TForm1::FormActivate() {
    m_application.display().setCursor(m_cursorPicture, {0, 0});
    pnl->hide();
    pnl->setPosition({280, 340});
    pnl2->setPosition({50, 360});
    pnl3->setPosition({520, 355});
    // Button 0 shows the cursor picture and every other button the picture named after its type,
    // for example type 3 uses "typ3".
    pnl2->button(0).setImage(&DXImageList.find("cur"));
    for (level::TileType type = 1; type < level::kTileTypeCount; ++type)
        pnl2->button(type).setImage(&DXImageList.find("typ" + std::to_string(type)));
    pnl->setFolder(m_programFolder);
}

void TForm1::shownEvent() {
    // The surface initialises once, when the window is first shown.
    DXDraw->initialize();
    readProjectFile();
    // A start file is opened as if the user had picked it in the list: loadLevelNamed puts the
    // name in the field, loads it and hides the panel.
    if (m_startFile) {
        // u8string yields char8_t bytes; copying them one by one into a std::string keeps the
        // bytes unchanged.
        const std::u8string name = m_startFile->u8string(); // level names are UTF-8
        loadLevelNamed(std::string(name.begin(), name.end()));
    }
    openLeftLevel();
}

void TForm1::DXDrawInitialize() {
    // The window now covers the screen.
    setSize(platform::kPictureSize);
    m_application.display().setIcon(m_iconPicture);
    // The timer is enabled only when the surface can draw; while it is off, neither drawing nor
    // recovery observation happens.
    if (DXDraw->canDraw())
        DXTimer.setState(screen::DXTimer::State::Enabled);
}

void TForm1::DXTimerTimer() {
    DXDraw->draw(DXImageList.find(screen::kGridOverlayName), screen::kGridOverlayOrigin);
    DXDraw->draw(DXImageList.find("Author"), {600, 380});
    DXDraw->present();
    // m_recovery may be empty, and then nothing is observed. Otherwise every tick hands over the
    // current state, so the recovery copy follows a change within one tick.
    if (m_recovery)
        m_recovery->observe(m_levelGrid, pnl->nameField().text(), m_levelFile);
}

void TForm1::DXDrawMouseDown(const platform::MouseButtonEvent& event) {
    const std::optional<platform::Point> pointer = m_application.pointerPosition();
    const std::optional<level::CellIndex> pointed =
        pointer ? level::CellAtPoint({pointer->x, pointer->y}) : std::nullopt;
    // The cell's value is read before PlaceTile may change it, so the history gets both old and
    // new values; 0 stands in when the pointer is off the grid. A change is recorded only when
    // PlaceTile reports a painted cell.
    const level::TileType before = pointed ? m_levelGrid.cell(*pointed) : 0;
    if (const std::optional<level::CellIndex> painted = screen::PlaceTile(
            *DXDraw, m_tilePictures, m_levelGrid, m_selectedType, event.position, pointer))
        m_history.recordCell(*painted, before, m_levelGrid.cell(*painted));
}

void TForm1::typMouseDown(level::TileType type, const platform::MouseButtonEvent&) {
    m_selectedType = type;
}

void TForm1::nwMouseUp(const platform::MouseButtonEvent&) {
    newLevel();
}

void TForm1::loaMouseUp(const platform::MouseButtonEvent&) {
    pnl->open(ui::PanelState::OpenForLoading);
}

void TForm1::savMouseUp(const platform::MouseButtonEvent&) {
    pnl->open(ui::PanelState::OpenForSaving);
}

void TForm1::extMouseUp(const platform::MouseButtonEvent&) {
    Quit();
}

void TForm1::closMouseUp(const platform::MouseButtonEvent&) {
    pnl->hide();
}

void TForm1::filesDblClick() {
    if (pnl->panelMode() == ui::PanelState::OpenForLoading)
        loadLevelNamed(pnl->files().selectedText());
    if (pnl->panelMode() == ui::PanelState::OpenForSaving)
        saveUnderFieldName();
}

void TForm1::loadLevelNamed(const std::string& name) {
    pnl->nameField().setText(name);
    loadUnderFieldName();
    pnl->hide();
}

void TForm1::namefKeyDown(const platform::KeyEvent& event) {
    if (event.key == platform::Key::Enter)
        saveUnderFieldName();
}

void TForm1::FormKeyDown(const platform::KeyEvent& event) {
    // Modifiers are compared with ==, so a chord is matched only exactly. For example Ctrl+Shift+Z
    // redoes, while Ctrl+Alt+Z matches nothing here and useToolKey then ignores it as well.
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

void TForm1::useToolKey(const platform::KeyEvent& event) {
    using platform::Key;
    constexpr auto control = static_cast<platform::Modifiers>(platform::Modifier::Control);
    constexpr auto shift = static_cast<platform::Modifiers>(platform::Modifier::Shift);
    // Reads the pointer again before using the selection, so the selection ends at the cell under
    // the pointer now, even if no move event arrived.
    followPointer(m_application.pointerPosition());
    const std::optional<level::CellIndex> pointed = pointedCell();
    const std::optional<level::CellRect> selected = selection();
    // Without a selection, the mirror and shift tools act on the whole level; fill, cut and Delete
    // check `selected` themselves.
    const level::CellRect area = selected.value_or(level::kWholeLevel);
    const level::TileType type = m_selectedType;
    if (event.modifiers == control) {
        switch (event.key) {
        case Key::C:
            copyCells();
            return;
        case Key::X:
            // Cut needs a selection. Copy works without one and then copies the whole level.
            if (selected) {
                copyCells();
                changeCells([&](level::LevelGrid& grid) { level::FillCells(grid, area, 0); });
            }
            return;
        case Key::V:
            // Paste needs the pointer over a cell, whose column and row are handed to PasteCells.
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
    const bool arrowsFree = !pnl->isVisible();
    switch (event.key) {
    case Key::F:
        // With a selection, F fills it with the selected type; otherwise it floods from the
        // pointed cell; with neither, the key does nothing.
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
        // While the file panel is shown, the arrow keys change nothing in the level.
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

void TForm1::pointerMoveEvent(platform::Point position) {
    followPointer(position);
}

std::optional<level::CellIndex> TForm1::pointedCell() const {
    const std::optional<platform::Point> pointer = m_application.pointerPosition();
    return pointer ? level::CellAtPoint({pointer->x, pointer->y}) : std::nullopt;
}

void TForm1::followPointer(std::optional<platform::Point> pointer) {
    const std::optional<level::CellIndex> cell =
        pointer ? level::CellAtPoint({pointer->x, pointer->y}) : std::nullopt;
    // Off-grid positions keep the last pointed cell, so the selection stays as it was when the
    // pointer leaves the grid.
    if (!cell || *cell == m_pointedCell)
        return;
    m_pointedCell = *cell;
    if (m_mark)
        m_selectionFrame->setSelection(selection());
}

std::optional<level::CellRect> TForm1::selection() const {
    if (!m_mark)
        return std::nullopt;
    return level::RectBetween(*m_mark, m_pointedCell);
}

void TForm1::setMark(std::optional<level::CellIndex> cell) {
    m_mark = cell;
    // A new mark also becomes the pointed cell, so the selection starts as that single cell.
    // Escape passes nullopt, which clears the frame.
    if (cell)
        m_pointedCell = *cell;
    m_selectionFrame->setSelection(selection());
}

void TForm1::changeCells(const std::function<void(level::LevelGrid&)>& tool) {
    // The whole grid is copied and compared after the tool has run, so any tool records exactly
    // the cells whose value differs, and only those are redrawn.
    const level::LevelGrid before = m_levelGrid;
    tool(m_levelGrid);
    const std::vector<level::CellChange> changes = level::ChangedCells(before, m_levelGrid);
    m_history.recordCells(changes);
    for (const level::CellChange& change : changes)
        screen::RedrawCell(*DXDraw, m_tilePictures, m_levelGrid, change.cell);
}

void TForm1::copyCells() {
    // The whole level is copied as `pelkar-level show` prints it, header included.
    if (const std::optional<level::CellRect> selected = selection())
        platform::SetClipboardText(level::BlockToText(level::CopyCells(m_levelGrid, *selected)));
    else
        platform::SetClipboardText(level::LevelToText(m_levelGrid));
}

void TForm1::pasteCells(level::CellIndex at) {
    // Whatever program put it there: text that is not a block of cells changes nothing.
    const std::string text = platform::GetClipboardText();
    // The text is parsed before changeCells runs, so text that is not a block of cells leaves both
    // the grid and the history untouched.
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

void TForm1::undoLevelChange() {
    // Undo returns nothing when there is nothing to undo; then nothing is redrawn.
    if (const std::optional<level::TouchedCells> touched = m_history.undo(m_levelGrid))
        showTouchedCells(*touched);
}

void TForm1::redoLevelChange() {
    if (const std::optional<level::TouchedCells> touched = m_history.redo(m_levelGrid))
        showTouchedCells(*touched);
}

void TForm1::showTouchedCells(const level::TouchedCells& touched) {
    for (const level::CellIndex cell : touched)
        screen::RedrawCell(*DXDraw, m_tilePictures, m_levelGrid, cell);
}

void TForm1::pickTypeUnderPointer() {
    const std::optional<platform::Point> pointer = m_application.pointerPosition();
    if (!pointer)
        return;
    const std::optional<level::CellIndex> cell = level::CellAtPoint({pointer->x, pointer->y});
    // Only a value that is a tile type is adopted; any other value in the cell leaves the
    // selection as it was.
    if (cell && level::IsTileType(m_levelGrid.cell(*cell)))
        m_selectedType = m_levelGrid.cell(*cell);
}

void TForm1::loadUnderFieldName() {
    // Whatever the load put into the grid is a change, a partial read that failed included.
    const level::LevelGrid before = m_levelGrid;
    setMark(std::nullopt);
    DXDraw->fill(kBlack);
    try {
        level::LoadLevel(pnl->nameField().text(), m_levelGrid);
    } catch (...) {
        // On failure, whatever was partly read is still recorded, so it can be undone. The level
        // file is forgotten, and the error goes on to the caller.
        m_history.recordGrid(before, m_levelGrid);
        forgetLevelFile();
        throw;
    }
    m_history.recordGrid(before, m_levelGrid);
    screen::RedrawAllCells(*DXDraw, m_tilePictures, m_levelGrid);
    followLevelFile();
}

void TForm1::saveUnderFieldName() {
    // The file on disk is examined before SaveLevel overwrites it. Any message about the kept
    // version is shown only after the save has succeeded and the panel is hidden.
    const std::optional<std::string> kept = keepVersionBeforeSave();
    level::SaveLevel(pnl->nameField().text(), m_levelGrid);
    followLevelFile();
    pnl->hide();
    if (kept)
        m_application.showMessage(*kept);
}

void TForm1::newLevel() {
    const level::LevelGrid before = m_levelGrid;
    setMark(std::nullopt);
    DXDraw->fill(kBlack);
    level::ClearGrid(m_levelGrid);
    m_history.recordGrid(before, m_levelGrid);
    // New settles the recovery on the cleared grid, so an empty level counts as unchanged and its
    // copy is removed.
    if (m_recovery)
        m_recovery->settle(m_levelGrid);
}

void TForm1::Quit() {
    // Ending the recovery here removes the copy and the lock, because the user chose to exit. A
    // run that ends any other way keeps them.
    if (m_recovery)
        m_recovery->end();
    DXDraw->finalize();
    m_application.quit(platform::ExitStatus::Success);
}

} // namespace app
