// Undo and redo of level changes and the keys that choose tile types, as tables of user steps
// with the level and the canvas checked after every row.
#include "EditorFixture.h"

#include <algorithm>
#include <fstream>

using platform::Key;
using platform::Point;

namespace {

constexpr auto kControl = static_cast<platform::Modifiers>(platform::Modifier::Control);
constexpr auto kShift = static_cast<platform::Modifiers>(platform::Modifier::Shift);
constexpr auto kAlt = static_cast<platform::Modifiers>(platform::Modifier::Alt);

constexpr platform::Pixel kGridLine = platform::Rgb565(145, 145, 145);

struct CellValue {
    level::CellIndex cell;
    level::TileType value;
};

enum class Do {
    Paint,       // pick `type` in the palette, then press on `cell`
    Press,       // press on `cell` with the selected type
    New,         // the New command
    LoadOk,      // Load, then a double-click on `file`, a whole level
    LoadShort,   // the same on a file too short to be a level: the box opens
    LoadMissing, // the same on a file removed after the list was read: the box opens
    Save,        // Save under `file`, typed into the name field, then Enter
    Key,         // the key `key` with `modifiers`
    PointAt,     // move the pointer over `cell`, or outside the grid when `cell` is -1
    Type,        // text typed into the focused control
    OpenSave,    // the Save command: the panel opens with the list focused
    FocusName,   // a click into the name field
    ClosePanel,  // the panel's close button
};

// What the canvas shows: every cell drawn from the level (black for a value that is not a tile
// type), or every cell black, as after a load that failed.
enum class Canvas { Level, Black };

struct Step {
    Do action;
    level::CellIndex cell = 0;
    level::TileType type = 0;
    const char* file = "";
    Key key = Key::Unknown;
    platform::Modifiers modifiers = 0;
    // Afterwards:
    std::vector<CellValue> level; // the cells that are not 0
    Canvas canvas = Canvas::Level;
    level::TileType selected = -1; // the selected type; -1: not checked
};

Step Undo(std::vector<CellValue> level, Canvas canvas = Canvas::Level) {
    return {Do::Key, 0, 0, "", Key::Z, kControl, std::move(level), canvas};
}
Step Redo(std::vector<CellValue> level, Canvas canvas = Canvas::Level) {
    return {Do::Key, 0, 0, "", Key::Y, kControl, std::move(level), canvas};
}
Step Paint(level::CellIndex cell, level::TileType type, std::vector<CellValue> level) {
    return {Do::Paint, cell, type, "", Key::Unknown, 0, std::move(level)};
}
Step Press(level::CellIndex cell, std::vector<CellValue> level, level::TileType selected) {
    return {Do::Press, cell, 0, "", Key::Unknown, 0, std::move(level), Canvas::Level, selected};
}
Step Load(Do how, const char* file, std::vector<CellValue> level, Canvas canvas) {
    return {how, 0, 0, file, Key::Unknown, 0, std::move(level), canvas};
}
Step Save(const char* file, std::vector<CellValue> level) {
    return {Do::Save, 0, 0, file, Key::Unknown, 0, std::move(level)};
}
Step New(std::vector<CellValue> level = {}) {
    return {Do::New, 0, 0, "", Key::Unknown, 0, std::move(level)};
}
Step Press(Key key, platform::Modifiers modifiers, std::vector<CellValue> level,
           level::TileType selected = -1, Canvas canvas = Canvas::Level) {
    return {Do::Key, 0, 0, "", key, modifiers, std::move(level), canvas, selected};
}
Step Digit(int digit, std::vector<CellValue> level, level::TileType selected) {
    return Press(static_cast<Key>('0' + digit), 0, std::move(level), selected);
}
Step PickAt(level::CellIndex cell, std::vector<CellValue> level, level::TileType selected) {
    // Q with the pointer over the cell.
    Step step{Do::PointAt, cell, 0, "", Key::Q, 0, std::move(level), Canvas::Level, selected};
    return step;
}

class UndoSteps : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // The level files the steps load: whole.pkr holds a value no tile type has in cell 40;
        // short.pkr covers five cells and a half (the other cells keep what they held).
        level::LevelGrid whole;
        whole.setCell(0, 3);
        whole.setCell(40, 7);
        whole.setCell(263, 1);
        writeLevel("whole.pkr", whole);
        level::LevelGrid partial;
        for (level::CellIndex cell = 0; cell < 6; ++cell)
            partial.setCell(cell, 4);
        writeLevel("short.pkr", partial);
        std::filesystem::resize_file(file("short.pkr"), 22); // cell 5 gets only its low half
        writeLevel("vanishing.pkr", whole);
    }

    void run(const std::vector<Step>& steps) {
        int number = 0;
        for (const Step& step : steps) {
            SCOPED_TRACE(testing::Message() << "row " << ++number);
            perform(step);
            frame();
            expectLevel(step.level);
            expectCanvas(step.canvas);
            if (step.selected >= 0) {
                EXPECT_EQ(m_mainWindow->selectedType(), step.selected);
            }
        }
    }

    void perform(const Step& step) {
        ui::FilePanel& panel = m_mainWindow->filePanel();
        switch (step.action) {
        case Do::Paint:
            pickType(step.type);
            click(cellPoint(step.cell));
            break;
        case Do::Press:
            click(cellPoint(step.cell));
            break;
        case Do::New:
            click(centreOf(m_mainWindow->commandPanel().button(ui::Command::New)));
            break;
        case Do::LoadOk:
        case Do::LoadShort:
        case Do::LoadMissing:
            click(centreOf(m_mainWindow->commandPanel().button(ui::Command::Load)));
            if (step.action == Do::LoadMissing)
                std::filesystem::remove(file(step.file));
            doubleClick(listEntry(entryOf(step.file)));
            EXPECT_EQ(m_application->messageBox() != nullptr, step.action != Do::LoadOk);
            break;
        case Do::Save:
            click(centreOf(m_mainWindow->commandPanel().button(ui::Command::Save)));
            click(centreOf(panel.nameField()));
            key(Key::A, kControl);
            type(step.file);
            key(Key::Enter);
            break;
        case Do::Key:
            key(step.key, step.modifiers);
            break;
        case Do::PointAt:
            moveTo(step.cell < 0 ? Point{790, 100} : cellPoint(step.cell));
            if (step.key != Key::Unknown)
                key(step.key, step.modifiers);
            break;
        case Do::Type:
            type(step.file);
            break;
        case Do::OpenSave:
            click(centreOf(m_mainWindow->commandPanel().button(ui::Command::Save)));
            break;
        case Do::FocusName:
            click(centreOf(panel.nameField()));
            break;
        case Do::ClosePanel:
            click(centreOf(panel.closeButton()));
            break;
        }
    }

    int entryOf(const std::string& name) const {
        const std::vector<std::string>& items = m_mainWindow->filePanel().files().items();
        const auto found = std::find(items.begin(), items.end(), name);
        EXPECT_NE(found, items.end()) << name << " is not listed";
        return static_cast<int>(found - items.begin());
    }

    static Point cellPoint(level::CellIndex cell) {
        const level::ScreenPoint origin = level::CellOrigin(cell);
        return {origin.x + 10, origin.y + 10};
    }

    void expectLevel(const std::vector<CellValue>& cells) {
        level::LevelGrid expected;
        for (CellValue entry : cells)
            expected.setCell(entry.cell, entry.value);
        for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell)
            EXPECT_EQ(m_mainWindow->levelGrid().cell(cell), expected.cell(cell)) << "cell " << cell;
    }

    // Every cell shows what it should below its top row and left column, which carry the grid
    // lines drawn on top.
    void expectCanvas(Canvas canvas) {
        const platform::Bitmap shown = screen();
        const level::LevelGrid& grid = m_mainWindow->levelGrid();
        // The message box, when shown, covers part of the grid.
        const platform::MessageBox* message = m_application->messageBox();
        const platform::Rect box = message ? message->bounds() : platform::Rect{};
        for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell) {
            const level::TileType value = canvas == Canvas::Level ? grid.cell(cell) : -1;
            const platform::Image* picture =
                level::IsTileType(value)
                    ? &m_mainWindow->pictures().find("typ" + std::to_string(value))
                    : nullptr;
            const level::ScreenPoint origin = level::CellOrigin(cell);
            const Point lines[] = {{origin.x, origin.y + 5}, {origin.x + 5, origin.y}};
            for (Point line : lines)
                if (!box.contains(line)) {
                    ASSERT_EQ(shown.pixel(line.x, line.y), kGridLine) << "cell " << cell;
                }
            for (int y = 1; y < level::kTileHeight; ++y)
                for (int x = 1; x < level::kTileWidth; ++x) {
                    if (box.contains({origin.x + x, origin.y + y}))
                        continue;
                    const platform::Pixel want = picture ? picture->pixels().pixel(x, y) : 0;
                    ASSERT_EQ(shown.pixel(origin.x + x, origin.y + y), want)
                        << "cell " << cell << " pixel " << x << "," << y << " holding " << value;
                }
        }
    }
};

// The level short.pkr leaves when loaded over the cells in `under`.
std::vector<CellValue> AfterShortLoad(std::vector<CellValue> under) {
    std::vector<CellValue> cells;
    for (level::CellIndex cell = 0; cell < 5; ++cell)
        cells.push_back({cell, 4});
    level::TileType fifth = 0;
    for (CellValue entry : under) {
        if (entry.cell == 5)
            fifth = entry.value;
        if (entry.cell > 5)
            cells.push_back(entry);
    }
    cells.push_back(
        {5, static_cast<level::TileType>((static_cast<std::uint32_t>(fifth) & 0xFFFF0000u) | 4u)});
    return cells;
}

const std::vector<CellValue> kWhole{{0, 3}, {40, 7}, {263, 1}};

TEST_F(UndoSteps, UndoAndRedoOfPressesNewAndLoads) {
    const std::vector<CellValue> two{{5, 2}, {30, 4}};
    run({
        Paint(5, 2, {{5, 2}}),
        Paint(5, 2, {{5, 2}}), // the same value again: no change
        Paint(30, 4, two),
        Undo({{5, 2}}),
        Undo({}),
        Undo({}), // painting the same value twice recorded one change
        Redo({{5, 2}}),
        Redo(two),
        Redo(two),
        New(),
        Undo(two),
        Save("kept.pkr", two), // no change, and the steps stay
        Redo({}),
        Undo(two),
        Load(Do::LoadShort, "short.pkr", AfterShortLoad(two), Canvas::Black),
        Press(Key::Enter, 0, AfterShortLoad(two), -1, Canvas::Black), // closes the box
        Undo(two),
        Redo(AfterShortLoad(two)),
        Undo(two),
        Load(Do::LoadOk, "whole.pkr", kWhole, Canvas::Level),
        Paint(40, 1, {{0, 3}, {40, 1}, {263, 1}}),
        Undo(kWhole), // cell 40 holds 7 again and shows black
        Undo(two),
        Redo(kWhole),
        New(),
        New(), // already empty: no change
        Undo(kWhole),
        Undo(two),
        // A press after the undos drops the two steps that could have been redone.
        Paint(100, 3, {{5, 2}, {30, 4}, {100, 3}}),
        Redo({{5, 2}, {30, 4}, {100, 3}}),
        Undo(two),
        Undo({{5, 2}}),
    });
    EXPECT_EQ(bytesOf("kept.pkr").size(), level::kCellCount * 4u);
}

TEST_F(UndoSteps, ALoadOfAMissingFileIsNoChange) {
    run({
        Paint(5, 2, {{5, 2}}), Load(Do::LoadMissing, "vanishing.pkr", {{5, 2}}, Canvas::Black),
        Press(Key::Enter, 0, {{5, 2}}, -1, Canvas::Black),
        Undo({}, Canvas::Black), // takes back the paint, drawing its one cell
    });
    key(Key::Y, kControl);
    frame();
    expectLevel({{5, 2}});
    // The canvas stays black but for the cell drawn again.
    const platform::Bitmap shown = screen();
    const level::ScreenPoint origin = level::CellOrigin(5);
    const platform::Image& tile = m_mainWindow->pictures().find("typ2");
    for (int y = 1; y < level::kTileHeight; ++y)
        for (int x = 1; x < level::kTileWidth; ++x)
            ASSERT_EQ(shown.pixel(origin.x + x, origin.y + y), tile.pixels().pixel(x, y))
                << "redo did not draw the cell";
    const level::ScreenPoint next = level::CellOrigin(6);
    EXPECT_EQ(shown.pixel(next.x + 10, next.y + 10), 0);
}

TEST_F(UndoSteps, RedoKeysAndKeysThatDoNothing) {
    run({
        Paint(5, 2, {{5, 2}}),
        Undo({}),
        Press(Key::Z, kControl | kShift, {{5, 2}}),
        Press(Key::Z, kControl, {}),
        Press(Key::Y, kControl, {{5, 2}}),
        Press(Key::Z, kControl | kAlt, {{5, 2}}),
        Press(Key::Z, 0, {{5, 2}}),
        Press(Key::Z, kShift, {{5, 2}}),
        Press(Key::Y, kControl | kShift, {{5, 2}}),
        Press(Key::Y, 0, {{5, 2}}),
        Press(Key::A, 0, {{5, 2}}),
        Press(Key::Space, 0, {{5, 2}}),
        Press(Key::Enter, 0, {{5, 2}}),
    });
}

TEST_F(UndoSteps, DigitKeysAndQChooseTheType) {
    run({
        Digit(3, {}, 3),
        Press(10, {{10, 3}}, 3),
        Digit(1, {{10, 3}}, 1),
        Press(11, {{10, 3}, {11, 1}}, 1),
        Digit(4, {{10, 3}, {11, 1}}, 4),
        Digit(0, {{10, 3}, {11, 1}}, 0),
        Digit(5, {{10, 3}, {11, 1}}, 0), // no such type
        Digit(9, {{10, 3}, {11, 1}}, 0),
        Press(static_cast<Key>('2'), kShift, {{10, 3}, {11, 1}}, 0),
        Press(static_cast<Key>('2'), kControl, {{10, 3}, {11, 1}}, 0),
        PickAt(10, {{10, 3}, {11, 1}}, 3),
        Press(12, {{10, 3}, {11, 1}, {12, 3}}, 3),
        PickAt(50, {{10, 3}, {11, 1}, {12, 3}}, 0), // an empty cell holds type 0
        Digit(2, {{10, 3}, {11, 1}, {12, 3}}, 2),
        PickAt(-1, {{10, 3}, {11, 1}, {12, 3}}, 2), // outside the grid: nothing
        Press(Key::Q, kControl, {{10, 3}, {11, 1}, {12, 3}}, 2),
        // Keys that choose the type are no change of the level.
        Undo({{10, 3}, {11, 1}}),
        Load(Do::LoadOk, "whole.pkr", kWhole, Canvas::Level),
        PickAt(40, kWhole, 2), // cell 40 holds 7, which no tile type has
        PickAt(263, kWhole, 1),
    });
}

TEST_F(UndoSteps, KeysInTheNameFieldEditTheTextAndNeverTheLevel) {
    const std::vector<CellValue> painted{{5, 2}, {6, 3}};
    run({
        Paint(5, 2, {{5, 2}}),
        Paint(6, 3, painted),
        {Do::OpenSave, 0, 0, "", Key::Unknown, 0, painted},
        {Do::FocusName, 0, 0, "", Key::Unknown, 0, painted},
        Press(Key::A, kControl, painted),
        {Do::Type, 0, 0, "140", Key::Unknown, 0, painted},
        Digit(1, painted, 3),
        Digit(4, painted, 3),
        Undo(painted),
        Redo(painted),
        Press(Key::Z, kControl | kShift, painted),
        {Do::PointAt, 5, 0, "", Key::Q, 0, painted, Canvas::Level, 3},
        {Do::ClosePanel, 0, 0, "", Key::Unknown, 0, painted},
        // Opening and closing the panel left the history as it was.
        Undo({{5, 2}}),
    });
}

TEST_F(UndoSteps, TheNameFieldGetsTheDigitsTyped) {
    m_mainWindow->filePanel().open(ui::PanelState::OpenForSaving);
    click(centreOf(m_mainWindow->filePanel().nameField()));
    key(Key::A, kControl);
    type("level");
    for (const char* digit : {"0", "3", "4"}) {
        key(static_cast<Key>(digit[0]));
        type(digit);
    }
    EXPECT_EQ(m_mainWindow->filePanel().nameField().text(), "level034");
    EXPECT_EQ(m_mainWindow->selectedType(), 0);
}

TEST_F(UndoSteps, WithTheListFocusedItsKeysStayItsOwnAndTheOthersActOnTheLevel) {
    platform::ListBox& list = m_mainWindow->filePanel().files();
    run({
        Paint(5, 2, {{5, 2}}),
        {Do::OpenSave, 0, 0, "", Key::Unknown, 0, {{5, 2}}},
    });
    ASSERT_EQ(m_mainWindow->focusedControl(), &list);
    ASSERT_GE(static_cast<int>(list.items().size()), 3);
    run({
        Press(Key::Down, 0, {{5, 2}}),
        Press(Key::Down, 0, {{5, 2}}),
        Undo({}),
        Digit(4, {}, 4),
        {Do::PointAt, 5, 0, "", Key::Q, 0, {}, Canvas::Level, 0},
        Redo({{5, 2}}),
        {Do::PointAt, 5, 0, "", Key::Q, 0, {{5, 2}}, Canvas::Level, 2},
        Press(Key::End, 0, {{5, 2}}),
    });
    EXPECT_EQ(list.selectedIndex(), std::optional<int>(static_cast<int>(list.items().size()) - 1));
    EXPECT_EQ(m_mainWindow->focusedControl(), &list);
    run({
        Press(Key::Home, 0, {{5, 2}}),
    });
    EXPECT_EQ(list.selectedIndex(), std::optional<int>(0));
}

TEST_F(UndoSteps, WhileTheBoxIsShownKeysBelongToIt) {
    const std::vector<CellValue> loaded = AfterShortLoad({{5, 2}});
    run({
        Paint(5, 2, {{5, 2}}),
        Load(Do::LoadShort, "short.pkr", loaded, Canvas::Black),
        Undo(loaded, Canvas::Black),
        Redo(loaded, Canvas::Black),
        Press(static_cast<Key>('3'), 0, loaded, 2, Canvas::Black),
        {Do::PointAt, 30, 0, "", Key::Q, 0, loaded, Canvas::Black, 2},
    });
    ASSERT_NE(m_application->messageBox(), nullptr);
    run({
        Press(Key::Enter, 0, loaded, 2, Canvas::Black),
    });
    EXPECT_EQ(m_application->messageBox(), nullptr);
    run({
        Undo({{5, 2}}),
        Undo({}),
    });
}

TEST_F(UndoSteps, TheOldestPressesAreDroppedAndTheNewestHundredThousandKept) {
    // The first press, then 100,000 that change cell 6 back and forth: the first one goes.
    run({Paint(5, 1, {{5, 1}})});
    for (int press = 0; press < 100'000; ++press) {
        key(static_cast<Key>(press % 2 == 0 ? '2' : '3'));
        click(cellPoint(6));
    }
    run({Press(Key::Unknown, 0, {{5, 1}, {6, 3}})});
    for (int undo = 0; undo < 100'000 - 1; ++undo)
        key(Key::Z, kControl);
    run({
        Undo({{5, 1}}),
        Undo({{5, 1}}), // the first press is no longer taken back
        Redo({{5, 1}, {6, 2}}),
    });
}

} // namespace
