// The keys that change many cells at once (flood fill, the mark and its selection, clear, copy,
// cut and paste through the clipboard, shift and mirror), as tables of user steps with the level,
// the canvas, the history and the selection frame checked after every row.
#include "EditorFixture.h"

#include "level/LevelText.h"
#include "platform/Clipboard.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

using platform::Key;
using platform::Point;

namespace {

constexpr auto kControl = static_cast<platform::Modifiers>(platform::Modifier::Control);
constexpr auto kShift = static_cast<platform::Modifiers>(platform::Modifier::Shift);
constexpr platform::Pixel kGridLine = platform::Rgb565(145, 145, 145);
constexpr platform::Pixel kYellow = platform::Rgb565(255, 255, 0);
constexpr int kOffGrid = -1;

// A level as the table expects it: cells set one by one or a rectangle at a time, in columns
// and rows of the grid.
struct Level {
    level::LevelGrid grid;
    Level& at(int column, int row, level::TileType value) {
        grid.setCell(row * level::kColumns + column, value);
        return *this;
    }
    Level& box(int column, int row, int width, int height, level::TileType value) {
        for (int y = row; y < row + height; ++y)
            for (int x = column; x < column + width; ++x)
                at(x, y, value);
        return *this;
    }
};

level::CellIndex Cell(int column, int row) {
    return row * level::kColumns + column;
}

enum class Do {
    Key,       // the key `key` with `modifiers`, the pointer where it is
    PointKey,  // move the pointer over `cell` (off the grid for kOffGrid), then the key
    Paint,     // pick `type` in the palette, then press on `cell`
    Clipboard, // something else puts `text` on the clipboard
    OpenSave,  // the Save command: the panel opens with the list focused
    FocusName, // a click into the name field
    ClosePanel,
    LoadShort, // Load of a file too short to be a level: the box opens
};

struct Step {
    Do action;
    Key key = Key::Unknown;
    platform::Modifiers modifiers = 0;
    level::CellIndex cell = 0;
    // Afterwards:
    Level level;
    int steps = -1; // the undo steps; -1: not checked
    const char* text = "";
    level::TileType type = 0;
    const char* clipboard = nullptr; // the clipboard's text afterwards; nullptr: not checked
};

Step Press(Key key, Level level, int steps = -1) {
    return {Do::Key, key, 0, 0, std::move(level), steps};
}
Step Ctrl(Key key, Level level, int steps = -1) {
    return {Do::Key, key, kControl, 0, std::move(level), steps};
}
Step At(level::CellIndex cell, Key key, Level level, int steps = -1) {
    return {Do::PointKey, key, 0, cell, std::move(level), steps};
}
Step CtrlAt(level::CellIndex cell, Key key, Level level, int steps = -1) {
    return {Do::PointKey, key, kControl, cell, std::move(level), steps};
}
Step ShiftAt(level::CellIndex cell, Key key, Level level, int steps = -1) {
    return {Do::PointKey, key, kShift, cell, std::move(level), steps};
}
Step Paint(level::CellIndex cell, level::TileType type, Level level) {
    return {Do::Paint, Key::Unknown, 0, cell, std::move(level), -1, "", type};
}
Step Clipboard(const char* text, Level level) {
    return {Do::Clipboard, Key::Unknown, 0, 0, std::move(level), -1, text};
}
// A step that also checks the clipboard's text.
Step Copied(Step step, const char* clipboard) {
    step.clipboard = clipboard;
    return step;
}
Step Undo(Level level, int steps = -1) {
    return Ctrl(Key::Z, std::move(level), steps);
}
Step Redo(Level level, int steps = -1) {
    return Ctrl(Key::Y, std::move(level), steps);
}

class ToolSteps : public EditorFixture {
protected:
    void run(const std::vector<Step>& steps) {
        int number = 0;
        for (const Step& step : steps) {
            SCOPED_TRACE(testing::Message() << "row " << ++number);
            perform(step);
            frame();
            expectLevel(step.level.grid);
            if (step.steps >= 0) {
                EXPECT_EQ(m_mainWindow->history().undoCount(),
                          static_cast<std::size_t>(step.steps));
            }
            if (step.clipboard) {
                EXPECT_EQ(platform::GetClipboardText(), step.clipboard);
            }
            expectCanvas();
            expectFrame();
        }
    }

    void perform(const Step& step) {
        switch (step.action) {
        case Do::Key:
            key(step.key, step.modifiers);
            break;
        case Do::PointKey:
            moveTo(step.cell == kOffGrid ? Point{790, 100} : cellPoint(step.cell));
            key(step.key, step.modifiers);
            break;
        case Do::Paint:
            pickType(step.type);
            click(cellPoint(step.cell));
            break;
        case Do::Clipboard:
            platform::SetClipboardText(step.text);
            break;
        case Do::OpenSave:
            click(centreOf(m_mainWindow->commandPanel().button(ui::Command::Save)));
            break;
        case Do::FocusName:
            click(centreOf(m_mainWindow->filePanel().nameField()));
            break;
        case Do::ClosePanel:
            click(centreOf(m_mainWindow->filePanel().closeButton()));
            break;
        case Do::LoadShort:
            click(centreOf(m_mainWindow->commandPanel().button(ui::Command::Load)));
            doubleClick(listEntry(0));
            EXPECT_NE(m_application->messageBox(), nullptr);
            break;
        }
    }

    static Point cellPoint(level::CellIndex cell) {
        const level::ScreenPoint origin = level::CellOrigin(cell);
        return {origin.x + 10, origin.y + 10};
    }

    void expectLevel(const level::LevelGrid& expected) {
        const level::LevelGrid& grid = m_mainWindow->levelGrid();
        if (grid == expected)
            return;
        ADD_FAILURE() << "the level is\n"
                      << level::LevelToText(grid) << "not\n"
                      << level::LevelToText(expected);
    }

    // The canvas (the back surface) shows every cell as the level holds it, with the grid lines
    // and nothing else over it: never the selection frame.
    void expectCanvas() {
        const platform::Bitmap& canvas = m_mainWindow->canvas().backSurface();
        const level::LevelGrid& grid = m_mainWindow->levelGrid();
        for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell) {
            const level::TileType value = grid.cell(cell);
            const platform::Image* picture =
                level::IsTileType(value)
                    ? &m_mainWindow->pictures().find("typ" + std::to_string(value))
                    : nullptr;
            const level::ScreenPoint origin = level::CellOrigin(cell);
            for (int x = 0; x <= level::kCellPitchX; ++x)
                ASSERT_EQ(canvas.pixel(origin.x + x, origin.y), kGridLine) << "cell " << cell;
            for (int y = 0; y <= level::kCellPitchY; ++y)
                ASSERT_EQ(canvas.pixel(origin.x, origin.y + y), kGridLine) << "cell " << cell;
            for (int y = 1; y < level::kTileHeight; ++y)
                for (int x = 1; x < level::kTileWidth; ++x) {
                    const platform::Pixel want = picture ? picture->pixels().pixel(x, y) : 0;
                    ASSERT_EQ(canvas.pixel(origin.x + x, origin.y + y), want)
                        << "cell " << cell << " pixel " << x << "," << y << " holding " << value;
                }
        }
    }

    // The screen is the canvas but for the frame around the selection, yellow, when there is one.
    void expectFrame() {
        const platform::Bitmap shown = screen();
        const platform::Bitmap& canvas = m_mainWindow->canvas().backSurface();
        const std::optional<level::CellRect> selected = m_mainWindow->selectionFrame().selection();
        EXPECT_EQ(selected.has_value(), m_mainWindow->mark().has_value());
        const platform::Rect frame =
            selected ? ui::SelectionFrame::FrameAround(*selected) : platform::Rect{};
        const platform::Rect inside{frame.x + 1, frame.y + 1, frame.width - 2, frame.height - 2};
        for (int y = 0; y < 270; ++y)
            for (int x = 0; x < 790; ++x) {
                const bool onFrame = frame.contains({x, y}) && !inside.contains({x, y});
                ASSERT_EQ(shown.pixel(x, y), onFrame ? kYellow : canvas.pixel(x, y))
                    << "screen pixel " << x << "," << y;
            }
    }
};

// A level with shapes to fill: a ring of 1s around 9s (no tile type), a bent corridor of 3s,
// two 2s that touch only at a corner, 4s along the bottom edge.
Level Shapes() {
    Level shapes;
    shapes.box(1, 1, 5, 4, 1).box(2, 2, 3, 2, 9).at(3, 3, 1);
    shapes.box(10, 4, 1, 3, 3).box(10, 6, 4, 1, 3);
    shapes.at(3, 8, 2).at(4, 9, 2);
    shapes.box(0, 10, 24, 1, 4);
    return shapes;
}

TEST_F(ToolSteps, FloodFillOnRegionsOfSeveralShapes) {
    // The shapes go into the level as a load puts them (no step), then are filled one at a time.
    writeLevel("shapes.pkr", Shapes().grid);
    click(centreOf(m_mainWindow->commandPanel().button(ui::Command::Load)));
    doubleClick(listEntry(0));
    ASSERT_EQ(m_mainWindow->levelGrid(), Shapes().grid);
    const std::size_t loaded = m_mainWindow->history().undoCount();
    ASSERT_EQ(loaded, 1u);
    frame();
    const Level shapes = Shapes();
    Level ringFilled = shapes;
    ringFilled.box(2, 2, 3, 2, 3).at(3, 3, 1);
    Level corridor = ringFilled;
    corridor.box(10, 4, 1, 3, 0).box(10, 6, 4, 1, 0);
    Level diagonal = corridor;
    diagonal.at(3, 8, 0);
    Level empties = diagonal;
    for (level::CellIndex cell = 0; cell < 240; ++cell)
        if (empties.grid.cell(cell) == 0)
            empties.grid.setCell(cell, 3);
    run({
        Press(static_cast<Key>('3'), shapes, 1),
        At(Cell(2, 2), Key::F, ringFilled, 2), // the 9s inside the ring
        Undo(shapes, 1),
        Redo(ringFilled, 2),
        At(Cell(4, 3), Key::F, ringFilled, 2), // the same value it holds: no change, no step
        Press(static_cast<Key>('0'), ringFilled, 2),
        At(Cell(13, 6), Key::F, corridor, 3), // the whole bent corridor, from its end
        At(Cell(3, 8), Key::F, diagonal, 4),  // one 2: the other touches only at a corner
        At(Cell(20, 0), Key::F, diagonal, 4), // empty already: nothing
        At(kOffGrid, Key::F, diagonal, 4),    // over no cell: nothing
        Press(static_cast<Key>('3'), diagonal, 4),
        At(Cell(0, 0), Key::F, empties, 5), // every empty cell around the shapes
        Undo(diagonal, 4),
        Undo(corridor, 3),
        Undo(ringFilled, 2),
        Redo(corridor, 3),
        Redo(diagonal, 4),
        Redo(empties, 5),
    });
}

TEST_F(ToolSteps, ShiftFReplacesThePointedValueEverywhereOrInTheSelectionJoinedOrNot) {
    // The shapes, and values no tile type has: -5 twice, far apart, and the largest value.
    Level start = Shapes();
    start.at(20, 3, -5).at(5, 9, -5).at(22, 1, 2147483647);
    writeLevel("shapes.pkr", start.grid);
    click(centreOf(m_mainWindow->commandPanel().button(ui::Command::Load)));
    doubleClick(listEntry(0));
    ASSERT_EQ(m_mainWindow->levelGrid(), start.grid);
    frame();
    Level nines = start; // the 9s inside the ring take 2
    nines.box(2, 2, 3, 2, 2).at(3, 3, 1);
    Level ones = nines; // every 1: the ring and the one inside it
    ones.box(1, 1, 5, 4, 0).box(2, 2, 3, 2, 2).at(3, 3, 0);
    Level corridor = ones; // the 3s of the selection from (10, 4) to (12, 6), not (13, 6)
    corridor.box(10, 4, 1, 3, 4).box(10, 6, 3, 1, 4);
    Level odd = corridor; // both -5s, far apart
    odd.at(20, 3, 1).at(5, 9, 1);
    Level largest = odd;
    largest.at(22, 1, 3);
    Level bottom = largest;
    bottom.box(0, 10, 6, 1, 3);
    run({
        Press(static_cast<Key>('2'), start, 1),
        ShiftAt(Cell(3, 2), Key::F, nines, 2),
        Undo(start, 1),
        Redo(nines, 2),
        Press(static_cast<Key>('0'), nines, 2),
        ShiftAt(Cell(1, 1), Key::F, ones, 3),
        ShiftAt(Cell(20, 0), Key::F, ones, 3), // 0 into 0: no change, no step
        ShiftAt(kOffGrid, Key::F, ones, 3),    // over no cell: nothing
        Press(static_cast<Key>('4'), ones, 3),
        At(Cell(10, 4), Key::M, ones, 3),
        ShiftAt(Cell(12, 6), Key::F, corridor, 4),
        Press(Key::Escape, corridor, 4),
        Undo(ones, 3),
        Redo(corridor, 4),
        Press(static_cast<Key>('1'), corridor, 4),
        ShiftAt(Cell(5, 9), Key::F, odd, 5),
        Press(static_cast<Key>('3'), odd, 5),
        ShiftAt(Cell(22, 1), Key::F, largest, 6),
        // The 4s along the bottom, within the selection only.
        At(Cell(0, 10), Key::M, largest, 6),
        ShiftAt(Cell(5, 10), Key::F, bottom, 7),
        Press(Key::Escape, bottom, 7),
        Undo(largest, 6),
        Undo(odd, 5),
        Undo(corridor, 4),
        Undo(ones, 3),
        Undo(nines, 2),
        Redo(ones, 3),
        Redo(corridor, 4),
        Redo(odd, 5),
        Redo(largest, 6),
        Redo(bottom, 7),
    });
}

// The mark, the pointer moved, then the selection filled, cleared, cut, copied and pasted: at
// every edge and corner, with and without a mark, hand-written rows included.
TEST_F(ToolSteps, MarkFillDeleteCutCopyAndPasteClippedAtEveryEdgeAndCorner) {
    const Level block = Level().box(2, 1, 4, 3, 4);
    const Level corner = Level().box(2, 1, 4, 3, 4).box(2, 1, 2, 2, 0);
    const Level pasted = Level(corner).at(0, 0, 1).at(1, 0, 2).at(0, 1, 4).at(1, 1, 9);
    const Level cut = Level(corner).at(0, 1, 4).at(1, 1, 9);
    run({
        Press(static_cast<Key>('4'), {}, 0),
        At(Cell(2, 1), Key::M, {}, 0),
        At(Cell(5, 3), Key::F, block, 1), // the selection, mark to pointer, takes type 4
        Undo({}, 0),
        Redo(block, 1),
        At(Cell(3, 2), Key::Delete, corner, 2), // the selection now ends at (3, 2)
        Press(Key::Escape, corner, 2),
        Press(Key::Delete, corner, 2), // no mark: nothing
        Ctrl(Key::X, corner, 2),       // no mark: nothing
        // Rows written by hand, a value no tile type has among them.
        Clipboard("12\n4{9}\n", corner),
        CtrlAt(Cell(0, 0), Key::V, pasted, 3),
        Undo(corner, 2),
        Redo(pasted, 3),
        // Copy the 2 x 2 block, then paste it at each edge and corner.
        At(Cell(0, 0), Key::M, pasted, 3),
        Copied(CtrlAt(Cell(1, 1), Key::C, pasted, 3), "12\n4{9}\n"),
        Press(Key::Escape, pasted, 3),
        CtrlAt(Cell(23, 0), Key::V, Level(pasted).at(23, 0, 1).at(23, 1, 4), 4),
        CtrlAt(Cell(23, 10), Key::V, Level(pasted).at(23, 0, 1).at(23, 1, 4).at(23, 10, 1), 5),
        CtrlAt(Cell(0, 10), Key::V,
               Level(pasted).at(23, 0, 1).at(23, 1, 4).at(23, 10, 1).at(0, 10, 1).at(1, 10, 2), 6),
        Undo(Level(pasted).at(23, 0, 1).at(23, 1, 4).at(23, 10, 1), 5),
        Undo(Level(pasted).at(23, 0, 1).at(23, 1, 4), 4),
        Undo(pasted, 3),
        CtrlAt(Cell(10, 10), Key::V, Level(pasted).at(10, 10, 1).at(11, 10, 2), 4), // bottom
        CtrlAt(Cell(23, 5), Key::V,
               Level(pasted).at(10, 10, 1).at(11, 10, 2).at(23, 5, 1).at(23, 6, 4), 5), // right
        Undo(Level(pasted).at(10, 10, 1).at(11, 10, 2), 4),
        Undo(pasted, 3),
        CtrlAt(Cell(12, 0), Key::V,
               Level(pasted).at(12, 0, 1).at(13, 0, 2).at(12, 1, 4).at(13, 1, 9),
               4), // top: whole
        Undo(pasted, 3),
        CtrlAt(kOffGrid, Key::V, pasted, 3), // over no cell: nothing
        // Cut: copies the selection, which then takes 0.
        At(Cell(0, 0), Key::M, pasted, 3),
        Copied(CtrlAt(Cell(1, 0), Key::X, cut, 4), "12\n"),
        // With a mark, a paste puts the copy at the pointed cell too.
        CtrlAt(Cell(22, 4), Key::V, Level(cut).at(22, 4, 1).at(23, 4, 2), 5),
        Undo(cut, 4),
        Undo(pasted, 3),
        Redo(cut, 4),
        Press(Key::Escape, cut, 4),
    });
}

TEST_F(ToolSteps, TheWholeLevelIsCopiedAsTheToolShowsItAndPastesClippedAnywhere) {
    Level painted;
    painted.at(0, 0, 1).at(1, 0, 2).at(0, 1, 3).at(23, 10, 4);
    run({
        Paint(Cell(0, 0), 1, Level().at(0, 0, 1)),
        Paint(Cell(1, 0), 2, Level().at(0, 0, 1).at(1, 0, 2)),
        Paint(Cell(0, 1), 3, Level().at(0, 0, 1).at(1, 0, 2).at(0, 1, 3)),
        Paint(Cell(23, 10), 4, painted),
    });
    const std::string whole = level::LevelToText(painted.grid);
    Level shifted = painted;
    // The level's top-left at (21, 9), clipped: its empty cells are pasted too, over the 4.
    shifted.at(21, 9, 1).at(22, 9, 2).at(21, 10, 3).at(23, 10, 0);
    Level corner = painted; // the level's top-left at (23, 10): only its cell 0
    corner.at(23, 10, 1);
    run({
        Copied(CtrlAt(Cell(5, 5), Key::C, painted, 4), whole.c_str()),
        CtrlAt(Cell(21, 9), Key::V, shifted, 5),
        Undo(painted, 4),
        CtrlAt(Cell(23, 10), Key::V, corner, 5),
        Undo(painted, 4),
        CtrlAt(Cell(0, 0), Key::V, painted, 4), // over itself: no change, no step
        // Text that is not rows of cells changes nothing.
        Clipboard("12\n1\n", painted),
        CtrlAt(Cell(3, 3), Key::V, painted, 4),
        Clipboard("1x\n", painted),
        CtrlAt(Cell(3, 3), Key::V, painted, 4),
        Clipboard("{99999999999}\n", painted),
        CtrlAt(Cell(3, 3), Key::V, painted, 4),
        Clipboard("1111111111111111111111111\n", painted), // 25 cells
        CtrlAt(Cell(0, 3), Key::V, painted, 4),
        Clipboard("", painted),
        CtrlAt(Cell(0, 3), Key::V, painted, 4),
    });
    // A megabyte: refused unread.
    platform::SetClipboardText(std::string(level::kBlockTextLimit - 2, '1') + "\n\n");
    run({CtrlAt(Cell(0, 3), Key::V, painted, 4)});
}

TEST_F(ToolSteps, ArrowsShiftWithWrapAndHAndVMirrorTheWholeLevelOrTheSelection) {
    const Level painted = Level().at(0, 0, 1).at(1, 0, 2).at(0, 1, 3).at(23, 10, 4);
    run({
        Paint(Cell(0, 0), 1, Level().at(0, 0, 1)),
        Paint(Cell(1, 0), 2, Level().at(0, 0, 1).at(1, 0, 2)),
        Paint(Cell(0, 1), 3, Level().at(0, 0, 1).at(1, 0, 2).at(0, 1, 3)),
        Paint(Cell(23, 10), 4, painted),
        // The whole level, wrapping round at each edge.
        Press(Key::Left, Level().at(23, 0, 1).at(0, 0, 2).at(23, 1, 3).at(22, 10, 4), 5),
        Press(Key::Up, Level().at(23, 10, 1).at(0, 10, 2).at(23, 0, 3).at(22, 9, 4), 6),
        Press(Key::Right, Level().at(0, 10, 1).at(1, 10, 2).at(0, 0, 3).at(23, 9, 4), 7),
        Press(Key::Down, painted, 8),
        Undo(Level().at(0, 10, 1).at(1, 10, 2).at(0, 0, 3).at(23, 9, 4), 7),
        Redo(painted, 8),
        Press(Key::H, Level().at(23, 0, 1).at(22, 0, 2).at(23, 1, 3).at(0, 10, 4), 9),
        Press(Key::V, Level().at(23, 10, 1).at(22, 10, 2).at(23, 9, 3).at(0, 0, 4), 10),
        Undo(Level().at(23, 0, 1).at(22, 0, 2).at(23, 1, 3).at(0, 10, 4), 9),
        Undo(painted, 8),
        // A selection of 3 x 2 at the top-left: wraps inside it; the 4 stays where it is.
        At(Cell(0, 0), Key::M, painted, 8),
        At(Cell(2, 1), Key::Right, Level().at(1, 0, 1).at(2, 0, 2).at(1, 1, 3).at(23, 10, 4), 9),
        Press(Key::Right, Level().at(2, 0, 1).at(0, 0, 2).at(2, 1, 3).at(23, 10, 4), 10),
        Press(Key::Down, Level().at(2, 1, 1).at(0, 1, 2).at(2, 0, 3).at(23, 10, 4), 11),
        Press(Key::H, Level().at(0, 1, 1).at(2, 1, 2).at(0, 0, 3).at(23, 10, 4), 12),
        Press(Key::V, Level().at(0, 0, 1).at(2, 0, 2).at(0, 1, 3).at(23, 10, 4), 13),
        Press(Key::Left, Level().at(2, 0, 1).at(1, 0, 2).at(2, 1, 3).at(23, 10, 4), 14),
        Press(Key::Up, Level().at(2, 1, 1).at(1, 1, 2).at(2, 0, 3).at(23, 10, 4), 15),
        Undo(Level().at(2, 0, 1).at(1, 0, 2).at(2, 1, 3).at(23, 10, 4), 14),
        Undo(Level().at(0, 0, 1).at(2, 0, 2).at(0, 1, 3).at(23, 10, 4), 13),
        Redo(Level().at(2, 0, 1).at(1, 0, 2).at(2, 1, 3).at(23, 10, 4), 14),
        // A one-cell selection: shift and mirror change nothing and record nothing.
        At(Cell(10, 5), Key::M, Level().at(2, 0, 1).at(1, 0, 2).at(2, 1, 3).at(23, 10, 4), 14),
        Press(Key::Left, Level().at(2, 0, 1).at(1, 0, 2).at(2, 1, 3).at(23, 10, 4), 14),
        Press(Key::H, Level().at(2, 0, 1).at(1, 0, 2).at(2, 1, 3).at(23, 10, 4), 14),
    });
}

TEST_F(ToolSteps, ValuesNoTileTypeHasMoveAsTheyAre) {
    // Cell 1 holds 9 and cell 2 holds -5, as a load brings them.
    level::LevelGrid odd;
    odd.setCell(1, 9);
    odd.setCell(2, -5);
    writeLevel("odd.pkr", odd);
    click(centreOf(m_mainWindow->commandPanel().button(ui::Command::Load)));
    doubleClick(listEntry(0));
    std::string copied =
        std::string(level::kLevelTextHeader) + "\n" + std::string(20, '.') + "{-5}{9}..\n";
    for (int row = 1; row < level::kRows; ++row)
        copied += std::string(24, '.') + "\n";
    run({
        Press(Key::Right, Level().at(2, 0, 9).at(3, 0, -5), 2),
        Press(Key::H, Level().at(21, 0, 9).at(20, 0, -5), 3),
        Copied(Ctrl(Key::C, Level().at(21, 0, 9).at(20, 0, -5), 3), copied.c_str()),
    });
}

TEST_F(ToolSteps, WithTheFileListFocusedTheArrowsAreTheListsAndTheOtherToolKeysAct) {
    const Level painted = Level().at(0, 0, 1);
    run({
        Paint(Cell(0, 0), 1, painted),
        {Do::OpenSave, Key::Unknown, 0, 0, painted},
    });
    ASSERT_EQ(m_mainWindow->focusedControl(), &m_mainWindow->filePanel().files());
    run({
        Press(Key::Right, painted, 1),
        Press(Key::Down, painted, 1),
        Press(Key::H, Level().at(23, 0, 1), 2),
        At(Cell(5, 5), Key::M, Level().at(23, 0, 1), 2),
        At(Cell(6, 5), Key::F, Level().at(23, 0, 1).box(5, 5, 2, 1, 1), 3),
        Press(Key::Escape, Level().at(23, 0, 1).box(5, 5, 2, 1, 1), 3),
        {Do::ClosePanel, Key::Unknown, 0, 0, Level().at(23, 0, 1).box(5, 5, 2, 1, 1)},
        Press(Key::Right, Level().at(0, 0, 1).box(6, 5, 2, 1, 1), 4),
    });
}

TEST_F(ToolSteps, KeysGoToTheNameFieldWhileItHasTheFocus) {
    const Level painted = Level().at(3, 3, 2);
    run({
        Paint(Cell(3, 3), 2, painted),
        At(Cell(3, 3), Key::M, painted, 1),
        {Do::OpenSave, Key::Unknown, 0, 0, painted},
        {Do::FocusName, Key::Unknown, 0, 0, painted},
        Ctrl(Key::A, painted, 1),
        Clipboard("12", painted),
        Ctrl(Key::V, painted, 1), // typed into the field
    });
    for (const Key tool : {Key::F, Key::M, Key::H, Key::V, Key::Delete, Key::Left, Key::Right,
                           Key::Up, Key::Down, Key::Escape})
        run({At(Cell(5, 5), tool, painted, 1)});
    run({
        CtrlAt(Cell(5, 5), Key::X, painted, 1),
        CtrlAt(Cell(5, 5), Key::C, painted, 1),
    });
    EXPECT_EQ(m_mainWindow->filePanel().nameField().text(), "12");
    EXPECT_EQ(m_mainWindow->mark(), Cell(3, 3));
}

TEST_F(ToolSteps, KeysGoToTheBoxWhileItIsShown) {
    writeLevel("short.pkr", level::LevelGrid());
    std::filesystem::resize_file(file("short.pkr"), 10);
    const Level painted = Level().at(3, 3, 2);
    run({
        Paint(Cell(3, 3), 2, painted),
        At(Cell(3, 3), Key::M, painted, 1),
        Clipboard("1111\n", painted),
    });
    // A load that fails part-way (it changes no cell here) shows the box and drops the mark.
    click(centreOf(m_mainWindow->commandPanel().button(ui::Command::Load)));
    doubleClick(listEntry(0));
    ASSERT_NE(m_application->messageBox(), nullptr);
    EXPECT_FALSE(m_mainWindow->mark());
    m_mainWindow->filePanel().hide();
    for (const Key tool :
         {Key::F, Key::M, Key::H, Key::V, Key::Delete, Key::Left, Key::Right, Key::Up, Key::Down}) {
        moveTo(cellPoint(Cell(6, 6)));
        key(tool);
        EXPECT_EQ(m_mainWindow->levelGrid(), painted.grid);
        EXPECT_NE(m_application->messageBox(), nullptr);
    }
    for (const Key tool : {Key::V, Key::X, Key::C}) {
        key(tool, kControl);
        EXPECT_EQ(m_mainWindow->levelGrid(), painted.grid);
    }
    EXPECT_EQ(platform::GetClipboardText(), "1111\n");
    EXPECT_FALSE(m_mainWindow->mark());
    EXPECT_EQ(m_mainWindow->history().undoCount(), 1u);
    key(Key::Escape); // closes the box, and nothing else
    EXPECT_EQ(m_application->messageBox(), nullptr);
    EXPECT_EQ(m_mainWindow->levelGrid(), painted.grid);
    // The keys act again.
    key(Key::M);
    EXPECT_EQ(m_mainWindow->mark(), Cell(6, 6));
}

TEST_F(ToolSteps, TheFrameFollowsThePointerAndIsNeverLeftInThePicture) {
    run({Paint(Cell(3, 3), 2, Level().at(3, 3, 2))});
    const platform::Bitmap before = screen();
    moveTo(cellPoint(Cell(2, 2)));
    key(Key::M);
    frame();
    ASSERT_EQ(m_mainWindow->selectionFrame().selection(), (level::CellRect{2, 2, 1, 1}));
    for (const level::CellIndex cell : {Cell(5, 4), Cell(0, 0), Cell(23, 10), Cell(2, 2)}) {
        moveTo(cellPoint(cell));
        frame();
        expectFrame();
    }
    EXPECT_EQ(m_mainWindow->selectionFrame().selection(), (level::CellRect{2, 2, 1, 1}));
    moveTo(cellPoint(Cell(23, 10)));
    frame();
    EXPECT_EQ(m_mainWindow->selectionFrame().selection(), (level::CellRect{2, 2, 22, 9}));
    moveTo({790, 100}); // off the grid: the frame stays where the pointer left it
    frame();
    EXPECT_EQ(m_mainWindow->selectionFrame().selection(), (level::CellRect{2, 2, 22, 9}));
    // A press paints and keeps the mark.
    click(cellPoint(Cell(4, 4)));
    frame();
    EXPECT_EQ(m_mainWindow->mark(), Cell(2, 2));
    EXPECT_EQ(m_mainWindow->levelGrid().cell(Cell(4, 4)), 2);
    key(Key::Escape);
    frame();
    EXPECT_FALSE(m_mainWindow->selectionFrame().selection());
    // Undo the press: the picture is the one that never had a frame.
    key(Key::Z, kControl);
    frame();
    const platform::Bitmap after = screen();
    for (int y = 0; y < platform::kPictureSize.height; ++y)
        for (int x = 0; x < platform::kPictureSize.width; ++x)
            ASSERT_EQ(after.pixel(x, y), before.pixel(x, y)) << x << "," << y;
    // New drops the mark.
    moveTo(cellPoint(Cell(1, 1)));
    key(Key::M);
    click(centreOf(m_mainWindow->commandPanel().button(ui::Command::New)));
    frame();
    EXPECT_FALSE(m_mainWindow->mark());
    expectFrame();
}

// Pointer motion with no mark, or within one cell, changes nothing on the screen; a move to
// another cell with a mark set changes only the old and the new frame's lines.
TEST_F(ToolSteps, OnlyTheOldAndTheNewFrameAreComposedAgain) {
    frame();
    for (const Point at : {cellPoint(Cell(3, 3)), cellPoint(Cell(10, 8)), Point{790, 100}}) {
        moveTo(at);
        EXPECT_FALSE(m_application->screenChanged());
    }
    moveTo(cellPoint(Cell(3, 3)));
    key(Key::M);
    frame();
    moveTo(cellPoint(Cell(6, 5)));
    frame();
    moveTo({cellPoint(Cell(6, 5)).x + 5, cellPoint(Cell(6, 5)).y + 3}); // the same cell
    EXPECT_FALSE(m_application->screenChanged());
    moveTo(cellPoint(Cell(8, 7)));
    const platform::Rect before = ui::SelectionFrame::FrameAround({3, 3, 4, 3});
    const platform::Rect after = ui::SelectionFrame::FrameAround({3, 3, 6, 5});
    const auto onLines = [](platform::Rect frame, Point at) {
        const platform::Rect inside{frame.x + 1, frame.y + 1, frame.width - 2, frame.height - 2};
        return frame.contains(at) && !inside.contains(at);
    };
    ASSERT_TRUE(m_application->screenChanged());
    for (const platform::Rect& area : m_application->changedRectangles())
        for (int y = area.y; y < area.bottom(); ++y)
            for (int x = area.x; x < area.right(); ++x)
                ASSERT_TRUE(onLines(before, {x, y}) || onLines(after, {x, y}))
                    << "composed again: " << x << "," << y;
}

// Ctrl+C of the whole level, through pelkar-level from-text: the bytes Save writes.
TEST_F(ToolSteps, TheWholeLevelsCopyReadsBackThroughTheTool) {
    writeLevel("odd.pkr",
               Level().at(0, 0, 1).at(5, 2, 9).at(7, 3, -2147483647 - 1).at(23, 10, 4).grid);
    click(centreOf(m_mainWindow->commandPanel().button(ui::Command::Load)));
    doubleClick(listEntry(0));
    moveTo(cellPoint(Cell(1, 1)));
    key(Key::C, kControl);
    {
        std::ofstream text(file("copied.txt"), std::ios::binary);
        text << platform::GetClipboardText();
    }
    const std::string command = std::string("'") + TOOL_PATH + "' from-text '" +
                                file("copied.txt").string() + "' -o '" +
                                file("from-text.pkr").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(bytesOf("from-text.pkr"), bytesOf("odd.pkr"));
}

} // namespace
