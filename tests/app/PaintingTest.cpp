// Painting cells by clicking the grid, the palette and the pressed look of picture buttons.
#include "EditorFixture.h"

#include "level/LevelFile.h"

using platform::MouseButton;
using platform::Point;

namespace {

// The tile at a cell origin, but for its top row and left column, where the grid lines are.
testing::AssertionResult ShowsTile(const platform::Bitmap& shown, const platform::Image& tile,
                                   level::CellIndex cell) {
    const level::ScreenPoint origin = level::CellOrigin(cell);
    // Starting at 1 skips the top row and left column, where the grid lines are drawn over the
    // tile.
    for (int y = 1; y < tile.height(); ++y)
        for (int x = 1; x < tile.width(); ++x)
            if (shown.pixel(origin.x + x, origin.y + y) != tile.pixels().pixel(x, y))
                return testing::AssertionFailure() << "cell " << cell << " pixel " << x << "," << y;
    return testing::AssertionSuccess();
}

// `selected` is the type picked first; `cell` is the index that the click at `at` must paint.
struct ClickCase {
    level::TileType selected;
    Point at;
    MouseButton button;
    level::CellIndex cell;
};

// GoogleTest prints a failing parameter with this.
void PrintTo(const ClickCase& row, std::ostream* out) {
    *out << "type " << row.selected << " at (" << row.at.x << ", " << row.at.y << ")";
}

class PaintingClicks : public EditorFixture, public testing::WithParamInterface<ClickCase> {};

TEST_P(PaintingClicks, PaintTheSelectedTypeIntoTheCellUnderThePointer) {
    const ClickCase& row = GetParam();
    pickType(row.selected);
    click(row.at, row.button);
    // The click changes the grid at once, but the picture is drawn only in an idle pass.
    frame();
    EXPECT_EQ(m_mainWindow->levelGrid().cell(row.cell), row.selected);
    const platform::Bitmap shown = screen();
    const platform::Image& tile =
        m_mainWindow->pictures().find("typ" + std::to_string(row.selected));
    EXPECT_TRUE(ShowsTile(shown, tile, row.cell));
    // The grid lines stay on top of the tile.
    const level::ScreenPoint origin = level::CellOrigin(row.cell);
    // The grid colour stays on the cell's left and top edges, 5 pixels along each.
    EXPECT_EQ(shown.pixel(origin.x, origin.y + 5), platform::Rgb565(145, 145, 145));
    EXPECT_EQ(shown.pixel(origin.x + 5, origin.y), platform::Rgb565(145, 145, 145));
    for (level::CellIndex other = 0; other < level::kCellCount; ++other)
        if (other != row.cell) {
            // ASSERT stops at the first painted stray cell, so one wrong click is not reported 263
            // times.
            ASSERT_EQ(m_mainWindow->levelGrid().cell(other), 0) << other;
        }
}

// There are 24 cells a row: cell 25 is row 1, column 1 counting from 0, and 263 is the last cell
// of 11 rows. The points include the very first pixel and the far corners, with each mouse button.
INSTANTIATE_TEST_SUITE_P(Cells, PaintingClicks,
                         testing::Values(ClickCase{2, {20, 15}, MouseButton::Left, 0},
                                         ClickCase{2, {0, 0}, MouseButton::Left, 0},
                                         ClickCase{3, {44, 35}, MouseButton::Right, 25},
                                         ClickCase{4, {779, 259}, MouseButton::Middle, 263},
                                         ClickCase{1, {748, 12}, MouseButton::Left, 23},
                                         ClickCase{1, {12, 242}, MouseButton::Right, 240}),
                         [](const testing::TestParamInfo<ClickCase>& info) {
                             // Test names must be unique identifiers, for example
                             // Type3At44x35Cell25.
                             return "Type" + std::to_string(info.param.selected) + "At" +
                                    std::to_string(info.param.at.x) + "x" +
                                    std::to_string(info.param.at.y) + "Cell" +
                                    std::to_string(info.param.cell);
                         });

TEST_F(EditorFixture, ClicksOutsideTheGridChangeNeitherCanvasNorGrid) {
    pickType(3);
    frame();
    // Taken after the palette click has been drawn, so only the clicks below can change it.
    const platform::Bitmap before = screen();
    // Points just past the grid's right and bottom edges.
    for (Point at : {Point{790, 100}, Point{100, 270}, Point{780, 0}, Point{0, 260}}) {
        click(at);
        frame();
    }
    EXPECT_EQ(m_mainWindow->levelGrid(), level::LevelGrid{});
    EXPECT_EQ(screen(), before);
}

TEST_F(EditorFixture, PointerThatLeftTheGridBeforeTheReadPaintsNothing) {
    pickType(3);
    // The pointer reader stands for where the pointer is when the editor reads it after the press,
    // here off the grid.
    m_application->setPointerReader([] { return std::optional<Point>(Point{790, 100}); });
    click({20, 15});
    EXPECT_EQ(m_mainWindow->levelGrid(), level::LevelGrid{});
    // The cell comes from the pointer read after the press, not from the press position.
    m_application->setPointerReader([] { return std::optional<Point>(Point{44, 35}); });
    click({20, 15});
    EXPECT_EQ(m_mainWindow->levelGrid().cell(25), 3);
    EXPECT_EQ(m_mainWindow->levelGrid().cell(0), 0);
}

TEST_F(EditorFixture, SecondClickOnACellLeavesTheSecondType) {
    pickType(1);
    click({100, 100});
    pickType(4);
    click({100, 100});
    frame();
    // CellAtPoint gives an optional, dereferenced here because (100, 100) lies on the grid.
    const level::CellIndex cell = *level::CellAtPoint({100, 100});
    EXPECT_EQ(m_mainWindow->levelGrid().cell(cell), 4);
    EXPECT_TRUE(ShowsTile(screen(), m_mainWindow->pictures().find("typ4"), cell));
}

TEST_F(EditorFixture, AtStartClicksPaintTypeZeroWhichErases) {
    // Before any pick the selected type is 0, and type 0 paints the empty value.
    EXPECT_EQ(m_mainWindow->selectedType(), 0);
    pickType(2);
    click({100, 100});
    pickType(0);
    click({100, 100});
    frame();
    const level::CellIndex cell = *level::CellAtPoint({100, 100});
    EXPECT_EQ(m_mainWindow->levelGrid().cell(cell), 0);
    EXPECT_TRUE(ShowsTile(screen(), m_mainWindow->pictures().find("typ0"), cell));
}

TEST_F(EditorFixture, HoldingTheButtonAndMovingPaintsOnlyThePressedCell) {
    pickType(2);
    press({20, 15});
    for (int x = 20; x < 700; x += 7)
        moveTo({x, 15 + x / 10});
    // Released over another cell, which must stay unpainted.
    release({700, 85});
    level::LevelGrid expected;
    expected.setCell(0, 2);
    EXPECT_EQ(m_mainWindow->levelGrid(), expected);
}

TEST_F(EditorFixture, ValuesThatAreNoTileTypeStayBlackAndKeepTheirValue) {
    level::LevelGrid stored;
    // 9 is a value with no tile picture.
    stored.setCell(5, 9);
    stored.setCell(6, 2);
    writeLevel("odd.pkr", stored);
    click(centreOf(m_mainWindow->commandPanel().button(ui::Command::Load)));
    // The level is the folder's only file, so it is entry 0.
    doubleClick(listEntry(0));
    frame();
    EXPECT_EQ(m_mainWindow->levelGrid().cell(5), 9);
    // The odd value is drawn with the typ0 picture but kept as 9 in the grid.
    EXPECT_TRUE(ShowsTile(screen(), m_mainWindow->pictures().find("typ0"), 5));
    EXPECT_TRUE(ShowsTile(screen(), m_mainWindow->pictures().find("typ2"), 6));
}

TEST_F(EditorFixture, ADroppedFramebufferShowsThePaintedCanvasAgain) {
    pickType(4);
    click({20, 15});
    click({779, 259});
    frame();
    const platform::Bitmap before = screen();
    // A recreated surface marks the whole 800 by 600 picture as changed, so the next idle pass
    // draws it all again.
    m_application->deliver(platform::ExposeEvent{platform::ExposeKind::SurfaceRecreated});
    EXPECT_EQ(m_application->changedArea(), (platform::Rect{0, 0, 800, 600}));
    frame();
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(m_mainWindow->levelGrid().cell(0), 4);
}

// The pressed look: a press moves a button 2 right and 2 down, its release moves it back, for
// every mouse button, wherever the release happens.
struct PressedLookCase {
    const char* name;
    MouseButton button;
    // Added to the press point to give the release point.
    Point releaseOffset; // from the press position
};

void PrintTo(const PressedLookCase& row, std::ostream* out) {
    *out << row.name;
}

class PressedLook : public EditorFixture, public testing::WithParamInterface<PressedLookCase> {};

TEST_P(PressedLook, PressMovesTheButtonAndItsReleaseMovesItBack) {
    const PressedLookCase& row = GetParam();
    ui::PictureButton& typ3 = m_mainWindow->tilePalette().button(3);
    const Point rest = typ3.position();
    const Point at = centreOf(typ3);
    press(at, row.button);
    EXPECT_EQ(typ3.position(), (Point{rest.x + 2, rest.y + 2}));
    // The press alone chooses the type, before any release.
    EXPECT_EQ(m_mainWindow->selectedType(), 3) << "the type is chosen on the press";
    // The move comes first, so the release happens wherever the pointer went.
    moveTo(at + row.releaseOffset);
    release(at + row.releaseOffset, row.button);
    EXPECT_EQ(typ3.position(), rest);
    EXPECT_EQ(m_mainWindow->selectedType(), 3);
    EXPECT_EQ(m_mainWindow->levelGrid(), level::LevelGrid{})
        << "a release on the grid paints nothing";
}

// The offsets release on the button itself, on the grid 300 pixels up, on another palette button
// 70 to the left, and 400 below, off the picture.
INSTANTIATE_TEST_SUITE_P(
    Buttons, PressedLook,
    testing::Values(PressedLookCase{"LeftReleasedOnTheButton", MouseButton::Left, {0, 0}},
                    PressedLookCase{"LeftDraggedOntoTheGrid", MouseButton::Left, {0, -300}},
                    PressedLookCase{"RightReleasedOnTheButton", MouseButton::Right, {0, 0}},
                    PressedLookCase{"RightDraggedOntoAnotherButton", MouseButton::Right, {-70, 0}},
                    PressedLookCase{"MiddleDraggedOffTheScreen", MouseButton::Middle, {0, 400}}),
    [](const testing::TestParamInfo<PressedLookCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(EditorFixture, EveryButtonIsBackInPlaceAfterADoubleClickAndOverlappingPresses) {
    ui::PictureButton& typ1 = m_mainWindow->tilePalette().button(1);
    ui::PictureButton& load = m_mainWindow->commandPanel().button(ui::Command::Load);
    const Point typ1Rest = typ1.position();
    doubleClick(centreOf(typ1));
    EXPECT_EQ(typ1.position(), typ1Rest);
    // Left pressed on typ1, right pressed over the Load button: both belong to typ1.
    press(centreOf(typ1), MouseButton::Left);
    // The right press falls over Load but goes to typ1, which already holds the left button. Each
    // press moves typ1 by 2, so it ends 4 from rest.
    press(centreOf(load), MouseButton::Right);
    EXPECT_EQ(typ1.position(), (Point{typ1Rest.x + 4, typ1Rest.y + 4}));
    release(centreOf(load), MouseButton::Right);
    release(centreOf(load), MouseButton::Left);
    EXPECT_EQ(typ1.position(), typ1Rest);
    // Load never moved from its rest place.
    EXPECT_EQ(load.position(), (Point{8, 48}));
    EXPECT_FALSE(m_mainWindow->filePanel().isVisible()) << "Load never got a press of its own";
}

} // namespace
