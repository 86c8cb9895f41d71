// The commands and the file panel: New, Load, Save, Exit, the list and the name field.
#include "EditorFixture.h"

#include "platform/testing/DisplayProbe.h"

#include <algorithm>
#include <functional>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

using platform::Key;
using platform::MouseButton;
using platform::Point;
using ui::Command;
using ui::PanelState;

namespace {

// Drives the editor's main window only through simulated clicks and keys, the way a user would.
class Commands : public EditorFixture {
protected:
    // Clicks the centre of a command button. The button defaults to left; the Exit test also uses
    // right.
    void command(Command which, MouseButton button = MouseButton::Left) {
        click(centreOf(m_mainWindow->commandPanel().button(which)), button);
    }
    // Picks a type in the palette, then clicks the point with it. The point must fall in the
    // canvas's click area for the grid to change.
    void paint(level::TileType type, Point at) {
        pickType(type);
        click(at);
    }
    // Clicking focuses the name field and Control+A selects its text, so the typed name replaces
    // whatever the field held.
    void replaceName(const std::string& name) {
        platform::LineEdit& field = m_mainWindow->filePanel().nameField();
        click(centreOf(field));
        key(Key::A, static_cast<unsigned>(platform::Modifier::Control));
        type(name);
    }
    // Reads each cell as four bytes, low byte first, with cell n at offset 4n. A 1056-byte file
    // holds 264 such values, and bytes.at throws if the file is shorter than the grid needs.
    static level::LevelGrid GridFromBytes(const std::vector<unsigned char>& bytes) {
        level::LevelGrid grid;
        for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell) {
            std::uint32_t value = 0;
            for (int byte = 0; byte < 4; ++byte)
                value |= static_cast<std::uint32_t>(bytes.at(cell * 4 + byte)) << (8 * byte);
            grid.setCell(cell, static_cast<level::TileType>(value));
        }
        return grid;
    }
    // Returns null while no message box is open. The returned pointer is only good while that box
    // exists.
    const std::string* shownMessage() const {
        const platform::MessageBox* box = m_application->messageBox();
        return box ? &box->text() : nullptr;
    }
};

TEST_F(Commands, PanelStatesAndTheSwitchesBetweenThem) {
    struct Step {
        const char* action;
        PanelState state;
        PanelState mode;
    };
    ui::FilePanel& panel = m_mainWindow->filePanel();
    // The panel mode keeps the last open mode after the panel hides. Closing after Save leaves
    // OpenForSaving, and New hides the panel without touching the mode.
    const Step steps[] = {
        {"load", PanelState::OpenForLoading, PanelState::OpenForLoading},
        {"save", PanelState::OpenForSaving, PanelState::OpenForSaving},
        {"load", PanelState::OpenForLoading, PanelState::OpenForLoading},
        {"close", PanelState::Hidden, PanelState::OpenForLoading},
        {"save", PanelState::OpenForSaving, PanelState::OpenForSaving},
        {"close", PanelState::Hidden, PanelState::OpenForSaving},
        {"new", PanelState::Hidden, PanelState::OpenForSaving},
    };
    EXPECT_EQ(panel.state(), PanelState::Hidden);
    EXPECT_EQ(panel.panelMode(), PanelState::Hidden);
    for (const Step& step : steps) {
        const std::string action = step.action;
        if (action == "load")
            command(Command::Load);
        else if (action == "save")
            command(Command::Save);
        else if (action == "new")
            command(Command::New);
        else
            click(centreOf(panel.closeButton()));
        EXPECT_EQ(panel.state(), step.state) << "after " << action;
        EXPECT_EQ(panel.panelMode(), step.mode) << "after " << action;
        // While the panel is open, the file list has focus, and the name field shows only in save
        // mode.
        if (step.state != PanelState::Hidden) {
            EXPECT_EQ(m_mainWindow->focusedControl(), &panel.files()) << "after " << action;
            EXPECT_EQ(panel.nameField().isVisible(), step.state == PanelState::OpenForSaving);
        }
    }
    // None of these switches opens a message box.
    EXPECT_EQ(shownMessage(), nullptr);
}

TEST_F(Commands, LoadByDoubleClickShowsTheLevelAndClosesThePanel) {
    level::LevelGrid stored;
    stored.setCell(0, 1);
    stored.setCell(30, 3);
    stored.setCell(263, 4);
    writeLevel("a.pkr", stored);
    writeLevel("b.pkr", level::LevelGrid{});
    paint(2, {400, 200}); // replaced by the load
    command(Command::Load);
    ASSERT_EQ(m_mainWindow->filePanel().files().items(),
              (std::vector<std::string>{"a.pkr", "b.pkr"}));
    // The list is sorted, so entry 0 is a.pkr. The double-click loads it straight away.
    doubleClick(listEntry(0));
    frame();
    EXPECT_EQ(m_mainWindow->filePanel().nameField().text(), "a.pkr");
    EXPECT_EQ(m_mainWindow->levelGrid(), stored);
    EXPECT_EQ(m_mainWindow->filePanel().state(), PanelState::Hidden);
    // A pixel 10 pixels inside cell 30 must match the same pixel of the picture for type 3.
    const platform::Bitmap shown = screen();
    const level::ScreenPoint origin = level::CellOrigin(30);
    EXPECT_EQ(shown.pixel(origin.x + 10, origin.y + 10),
              m_mainWindow->pictures().find("typ3").pixels().pixel(10, 10));
    const level::ScreenPoint painted = level::CellOrigin(*level::CellAtPoint({400, 200}));
    EXPECT_EQ(shown.pixel(painted.x + 10, painted.y + 10), 0) << "the canvas was filled black";
}

TEST_F(Commands, DoubleClickInSaveModeWritesTheFieldsNameNotTheClickedEntry) {
    level::LevelGrid old;
    old.setCell(7, 2);
    writeLevel("b.pkr", old);
    const std::vector<unsigned char> oldBytes = bytesOf("b.pkr");
    // Type 3 lands in the cell stored at bytes 100 to 103, which is cell 25.
    paint(3, {44, 35});
    command(Command::Save);
    // Save offers a default name when nothing has been loaded.
    ASSERT_EQ(m_mainWindow->filePanel().nameField().text(), "MyLev.pkr");
    doubleClick(listEntry(0));
    // The clicked entry's file keeps its old bytes.
    EXPECT_EQ(bytesOf("b.pkr"), oldBytes);
    const std::vector<unsigned char> saved = bytesOf("MyLev.pkr");
    ASSERT_EQ(saved.size(), 1056u);
    EXPECT_EQ(std::vector<unsigned char>(saved.begin() + 100, saved.begin() + 104),
              (std::vector<unsigned char>{3, 0, 0, 0}));
    EXPECT_EQ(m_mainWindow->filePanel().state(), PanelState::Hidden);
}

TEST_F(Commands, EnterInTheNameFieldSavesUnderTheTypedNameWithAnyModifiers) {
    // Enter saves with no modifier, with Shift and with Control alike.
    const platform::Modifiers modifiers[] = {0, static_cast<unsigned>(platform::Modifier::Shift),
                                             static_cast<unsigned>(platform::Modifier::Control)};
    int round = 0;
    for (platform::Modifiers modifier : modifiers) {
        // Each round paints at a new x (20, 52, 84) and saves to a new name (a.pkr, b.pkr, c.pkr).
        // Each file must then hold the grid as it was at that moment.
        paint(1, {20 + 32 * round, 15});
        command(Command::Save);
        const std::string name = std::string(1, static_cast<char>('a' + round)) + ".pkr";
        replaceName(name);
        key(Key::Enter, modifier);
        EXPECT_EQ(m_mainWindow->filePanel().state(), PanelState::Hidden) << name;
        EXPECT_EQ(GridFromBytes(bytesOf(name)), m_mainWindow->levelGrid()) << name;
        ++round;
    }
    // Opening Load again lists all three saved files.
    command(Command::Load);
    EXPECT_EQ(m_mainWindow->filePanel().files().items(),
              (std::vector<std::string>{"a.pkr", "b.pkr", "c.pkr"}));
}

TEST_F(Commands, NameWithoutExtensionIsSavedAsTypedAndNotListed) {
    command(Command::Save);
    replaceName("plain");
    key(Key::Enter);
    // The name is used exactly as typed, with no extension added.
    EXPECT_EQ(bytesOf("plain").size(), 1056u);
    command(Command::Load);
    // The list shows only .pkr names, so a file without the extension is not offered.
    EXPECT_TRUE(m_mainWindow->filePanel().files().items().empty());
}

TEST_F(Commands, AfterALoadSaveOffersTheLoadedNameAndEnterWritesOverIt) {
    writeLevel("a.pkr", level::LevelGrid{});
    command(Command::Load);
    doubleClick(listEntry(0));
    paint(4, {300, 150});
    command(Command::Save);
    // After a load, Save offers the loaded name instead of the default.
    EXPECT_EQ(m_mainWindow->filePanel().nameField().text(), "a.pkr");
    click(centreOf(m_mainWindow->filePanel().nameField()));
    key(Key::Enter);
    EXPECT_EQ(GridFromBytes(bytesOf("a.pkr")), m_mainWindow->levelGrid());
    // The default file is never created.
    EXPECT_FALSE(std::filesystem::exists(file("MyLev.pkr")));
}

TEST_F(Commands, NewClearsCanvasAndGridAndKeepsTheSelectedType) {
    paint(2, {20, 15});
    paint(3, {300, 150});
    frame();
    command(Command::New);
    frame();
    EXPECT_EQ(m_mainWindow->levelGrid(), level::LevelGrid{});
    // New leaves the last picked type selected.
    EXPECT_EQ(m_mainWindow->selectedType(), 3);
    const platform::Bitmap shown = screen();
    const level::ScreenPoint origin = level::CellOrigin(*level::CellAtPoint({300, 150}));
    // The inside of the painted cell is black again.
    EXPECT_EQ(shown.pixel(origin.x + 10, origin.y + 10), 0);
    // The pixel on the cell's left edge still has the colour 145, 145, 145 after New.
    EXPECT_EQ(shown.pixel(origin.x, origin.y + 10), platform::Rgb565(145, 145, 145));
}

TEST_F(Commands, ExitEndsAtOnceWithThePanelOpenAndByAnyButton) {
    for (MouseButton button : {MouseButton::Left, MouseButton::Right}) {
        // Each round starts a fresh editor, so both buttons are tried from the same state.
        TearDown();
        SetUp();
        paint(2, {20, 15});
        command(Command::Save);
        command(Command::Exit, button);
        EXPECT_TRUE(m_application->isQuitting());
        EXPECT_FALSE(m_application->display().isOpen()) << "full screen was left";
        // Exit neither saves the painted grid nor waits, even with the save panel open.
        EXPECT_FALSE(std::filesystem::exists(file("MyLev.pkr"))) << "nothing is saved";
    }
}

TEST_F(Commands, FailedLoadLeavesThePanelOpenWithWhatWasRead) {
    level::LevelGrid stored;
    for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell)
        stored.setCell(cell, 1);
    writeLevel("short.pkr", stored);
    // A 40-byte file holds ten four-byte records, so the read fails at cell 10.
    std::filesystem::resize_file(file("short.pkr"), 40); // ten complete records
    // Paints type 4 into cell 263, which the short file never reaches.
    paint(4, {779, 259});
    command(Command::Load);
    doubleClick(listEntry(0));
    frame();
    ASSERT_NE(shownMessage(), nullptr);
    EXPECT_EQ(*shownMessage(), "Read beyond end of file.");
    EXPECT_EQ(m_mainWindow->filePanel().state(), PanelState::OpenForLoading);
    // The name field shows the file it tried to load.
    EXPECT_EQ(m_mainWindow->filePanel().nameField().text(), "short.pkr");
    // The failed load leaves cells 0 to 9 as read, and cells it never reached as they were. Cell
    // 10 was already 0, and cell 263 keeps the painted 4.
    for (level::CellIndex cell = 0; cell < 10; ++cell)
        EXPECT_EQ(m_mainWindow->levelGrid().cell(cell), 1);
    EXPECT_EQ(m_mainWindow->levelGrid().cell(10), 0);
    EXPECT_EQ(m_mainWindow->levelGrid().cell(263), 4);
    // The canvas was filled black and not redrawn.
    const platform::Bitmap shown = screen();
    const level::ScreenPoint last = level::CellOrigin(263);
    EXPECT_EQ(shown.pixel(last.x + 10, last.y + 10), 0);
    const level::ScreenPoint first = level::CellOrigin(0);
    EXPECT_EQ(shown.pixel(first.x + 10, first.y + 10), 0);
    // Enter closes the box; the editor goes on.
    key(Key::Enter);
    EXPECT_EQ(shownMessage(), nullptr);
    // Type 4 is still selected, so clicking cell 0 paints over the 1 that was loaded.
    click({20, 15});
    EXPECT_EQ(m_mainWindow->levelGrid().cell(0), 4);
}

TEST_F(Commands, FailedSaveOverAReadOnlyFileKeepsItAndThePanelOpen) {
    level::LevelGrid old;
    old.setCell(3, 3);
    writeLevel("locked.pkr", old);
    // Making the file read-only is what makes the save fail.
    ASSERT_EQ(chmod(file("locked.pkr").c_str(), 0444), 0);
    const std::vector<unsigned char> before = bytesOf("locked.pkr");
    paint(1, {20, 15});
    command(Command::Save);
    replaceName("locked.pkr");
    key(Key::Enter);
    ASSERT_NE(shownMessage(), nullptr);
    EXPECT_EQ(*shownMessage(), "File access denied.");
    // The failed save leaves the locked file's bytes unchanged.
    EXPECT_EQ(bytesOf("locked.pkr"), before);
    // The panel stays open in save mode.
    EXPECT_EQ(m_mainWindow->filePanel().state(), PanelState::OpenForSaving);
}

TEST_F(Commands, KeysThatCloseTheMessageBoxReachNothingBehindIt) {
    // SDL sends the text a key types as an event of its own, after the key.
    struct Row {
        const char* name;
        Key key;
        std::string typed;
    };
    const Row rows[] = {
        {"Space", Key::Space, " "}, {"Enter", Key::Enter, ""}, {"Escape", Key::Escape, ""}};
    writeLevel("locked.pkr", level::LevelGrid{});
    ASSERT_EQ(chmod(file("locked.pkr").c_str(), 0444), 0);
    command(Command::Save);
    replaceName("locked.pkr");
    for (const Row& row : rows) {
        // The name field keeps focus after each failure, so Enter saves again and opens a new box.
        key(Key::Enter); // the save fails: the box opens with the field focused
        ASSERT_NE(shownMessage(), nullptr) << row.name;
        // A key the box does not close on is the box's too.
        key(static_cast<Key>('Q'));
        type("q");
        ASSERT_NE(shownMessage(), nullptr) << row.name;
        // The closing key and, for Space, its separate text event are used up by the box. Nothing
        // reaches the field, and Enter does not save again.
        key(row.key);
        if (!row.typed.empty())
            type(row.typed);
        EXPECT_EQ(shownMessage(), nullptr) << row.name;
        // Keys the box used never reach the name field, so its text is unchanged.
        EXPECT_EQ(m_mainWindow->filePanel().nameField().text(), "locked.pkr") << row.name;
        EXPECT_EQ(m_application->messageBox(), nullptr) << row.name << ": no second save";
    }
    // The next key types again.
    key(static_cast<Key>('S'));
    type("s");
    EXPECT_EQ(m_mainWindow->filePanel().nameField().text(), "locked.pkrs");
}

TEST_F(Commands, LoadWithNoEntrySelectedFailsForTheEmptyName) {
    writeLevel("a.pkr", level::LevelGrid{});
    paint(2, {20, 15});
    frame();
    command(Command::Load);
    // Nothing is selected when the panel opens, so entry 5 below the only file leaves the name
    // empty.
    ASSERT_EQ(m_mainWindow->filePanel().files().selectedIndex(), std::nullopt);
    doubleClick(listEntry(5)); // below the only entry
    frame();
    ASSERT_NE(shownMessage(), nullptr);
    // An empty name fails as an invalid filename.
    EXPECT_EQ(*shownMessage(), "Invalid filename.");
    EXPECT_EQ(m_mainWindow->filePanel().nameField().text(), "");
    // The grid keeps cell 0 as painted.
    EXPECT_EQ(m_mainWindow->levelGrid().cell(0), 2);
    // The canvas was already filled black when the load began.
    EXPECT_EQ(screen().pixel(30, 20), 0) << "the canvas was filled black";
    // The panel stays open for loading.
    EXPECT_EQ(m_mainWindow->filePanel().state(), PanelState::OpenForLoading);
}

TEST_F(Commands, OpeningThePanelMakesTheProgramFolderCurrentAgain) {
    writeLevel("a.pkr", level::LevelGrid{});
    // Changes the current folder away from the program's folder.
    ASSERT_EQ(chdir("/"), 0);
    command(Command::Load);
    // Opening the panel makes the program folder current again. The path is made canonical so that
    // links in it do not matter.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(m_folder));
    doubleClick(listEntry(0));
    // The double-click then finds a.pkr in that folder and loads it without a message.
    EXPECT_EQ(shownMessage(), nullptr);
}

TEST_F(Commands, AFolderThatCannotBeEnteredFailsAfterThePanelIsShown) {
    writeLevel("a.pkr", level::LevelGrid{});
    command(Command::Load);
    click(centreOf(m_mainWindow->filePanel().closeButton()));
    const std::filesystem::path moved = m_folder.string() + "-moved";
    // With the folder renamed, it cannot be entered by its path, and the folder is renamed back
    // before anything is checked.
    std::filesystem::rename(m_folder, moved);
    command(Command::Save);
    std::filesystem::rename(moved, m_folder);
    ASSERT_NE(shownMessage(), nullptr);
    // The panel is shown first, then the error for the folder that could not be entered appears.
    EXPECT_EQ(*shownMessage(), "File not found.");
    ui::FilePanel& panel = m_mainWindow->filePanel();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.files().items(), (std::vector<std::string>{"a.pkr"}));
    // The panel is open in the mode asked for, with the list as it was.
    EXPECT_EQ(panel.panelMode(), PanelState::OpenForSaving);
    EXPECT_EQ(panel.state(), PanelState::OpenForSaving);
    EXPECT_EQ(m_mainWindow->focusedControl(), &panel.files());
}

TEST_F(Commands, ADoubleClickAfterAFailedLoadLoadsAndNeverSaves) {
    level::LevelGrid stored;
    stored.setCell(5, 3);
    writeLevel("a.pkr", level::LevelGrid{});
    writeLevel("b.pkr", stored);
    paint(1, {20, 15});
    // Save makes the program folder current, and the process stays in that folder after the
    // rename.
    command(Command::Save);
    const std::filesystem::path moved = m_folder.string() + "-moved";
    std::filesystem::rename(m_folder, moved);
    // Entering the folder by its old path fails.
    command(Command::Load);
    ASSERT_NE(shownMessage(), nullptr);
    EXPECT_EQ(*shownMessage(), "File not found.");
    // Escape closes the box, and the panel stays open for loading.
    key(Key::Escape);
    ui::FilePanel& panel = m_mainWindow->filePanel();
    EXPECT_EQ(panel.panelMode(), PanelState::OpenForLoading);
    EXPECT_EQ(panel.state(), PanelState::OpenForLoading);
    // The program still works in the folder it had entered, now under the other name.
    doubleClick(listEntry(1));
    const std::vector<std::string> left{"a.pkr", "b.pkr"};
    std::vector<std::string> found;
    // The moved folder is listed before it is renamed back. Finding exactly the two level files
    // shows no save was made.
    for (const auto& entry : std::filesystem::directory_iterator(moved))
        found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    std::filesystem::rename(moved, m_folder);
    EXPECT_EQ(shownMessage(), nullptr);
    EXPECT_EQ(m_mainWindow->levelGrid().cell(5), 3) << "b.pkr was loaded";
    // Cell 0, painted 1 before, was replaced by the load.
    EXPECT_EQ(m_mainWindow->levelGrid().cell(0), 0);
    EXPECT_EQ(found, left) << "nothing was saved";
    EXPECT_EQ(bytesOf("b.pkr").size(), 1056u);
    EXPECT_EQ(panel.state(), PanelState::Hidden);
}

TEST_F(Commands, ListShowsLevelFilesOnlySortedIgnoringCase) {
    writeLevel("b.pkr", level::LevelGrid{});
    writeLevel("A.PKR", level::LevelGrid{});
    // A hidden file, another extension, a folder and a named pipe are written or made, and none of
    // them may be listed.
    writeLevel(".hidden.pkr", level::LevelGrid{});
    writeLevel("notes.txt", level::LevelGrid{});
    std::filesystem::create_directory(file("folder.pkr"));
    ASSERT_EQ(mkfifo(file("pipe.pkr").c_str(), 0644), 0);
    command(Command::Load);
    EXPECT_EQ(m_mainWindow->filePanel().files().items(),
              (std::vector<std::string>{"A.PKR", "b.pkr"}));
}

TEST_F(Commands, SavingOverALoopOfSymbolicLinksIsAnInvalidFilename) {
    // a.pkr and b.pkr are links that point at each other, so neither leads to a real file.
    std::filesystem::create_symlink("b.pkr", file("a.pkr"));
    std::filesystem::create_symlink("a.pkr", file("b.pkr"));
    paint(1, {20, 15});
    command(Command::Save);
    replaceName("a.pkr");
    key(Key::Enter);
    ASSERT_NE(shownMessage(), nullptr);
    // Saving through the loop fails as an invalid filename.
    EXPECT_EQ(*shownMessage(), "Invalid filename.");
    // The failed save leaves both links pointing at each other as before.
    EXPECT_EQ(std::filesystem::read_symlink(file("a.pkr")), "b.pkr");
    EXPECT_EQ(std::filesystem::read_symlink(file("b.pkr")), "a.pkr");
    // The panel stays open in save mode.
    EXPECT_EQ(m_mainWindow->filePanel().state(), PanelState::OpenForSaving);
}

// The framebuffer keeps its pixels from frame to frame and each frame writes only what is not
// already there. After every frame it must hold exactly what a fresh composition of the whole
// screen gives: here through painting, panels and a message box opening over the canvas and
// closing, the pressed look, New, a load, an undo, a framebuffer made anew and a new activation.
TEST_F(Commands, AfterEveryFrameTheFramebufferHoldsTheWholeComposedScreen) {
    level::LevelGrid stored;
    // Cells cycle through types 1 to 4, so every cell has a picture except cell 5.
    for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell)
        stored.setCell(cell, 1 + cell % 4);
    stored.setCell(5, 9); // shown black
    writeLevel("a.pkr", stored);
    ui::FilePanel& panel = m_mainWindow->filePanel();
    struct Step {
        const char* name;
        std::function<void()> action;
    };
    // Each step changes what is on screen in a different way. After each one, the kept framebuffer
    // is compared with a fresh composition.
    const Step steps[] = {
        {"started", [] {}},
        {"painted",
         [&] {
             paint(2, {20, 15});
             paint(3, {779, 259});
         }},
        {"load panel opened", [&] { command(Command::Load); }},
        {"message shown", [&] { doubleClick(listEntry(5)); }},
        {"message closed", [&] { key(Key::Enter); }},
        {"panel closed", [&] { click(centreOf(panel.closeButton())); }},
        {"button held down", [&] { press(centreOf(m_mainWindow->tilePalette().button(4))); }},
        {"button let go", [&] { release(centreOf(m_mainWindow->tilePalette().button(4))); }},
        {"save panel opened", [&] { command(Command::Save); }},
        {"name typed", [&] { replaceName("b.pkr"); }},
        {"new", [&] { command(Command::New); }},
        {"loaded",
         [&] {
             command(Command::Load);
             doubleClick(listEntry(0));
         }},
        {"painted over a cell holding no tile",
         [&] {
             // Paints over a cell whose loaded value has no picture.
             paint(2, {190, 20});
         }},
        {"undone", [&] { key(Key::Z, static_cast<unsigned>(platform::Modifier::Control)); }},
        {"framebuffer made anew",
         [&] {
             // After the framebuffer is made anew, none of its kept pixels can be counted on.
             m_application->deliver(platform::ExposeEvent{platform::ExposeKind::SurfaceRecreated});
         }},
        {"active again",
         [&] {
             // The program loses activation and then gets it back.
             m_application->deliver(platform::ActivationEvent{platform::Activation::Deactivated});
             m_application->deliver(platform::ActivationEvent{platform::Activation::Activated});
         }},
        {"painted again",
         [&] {
             paint(4, {20, 15});
         }},
    };
    for (const Step& step : steps) {
        step.action();
        frame();
        const platform::Bitmap shown =
            platform::DisplayProbe(m_application->display()).shownPicture();
        const platform::Bitmap composed = screen();
        ASSERT_EQ(shown.size(), composed.size()) << step.name;
        std::ostringstream first;
        // Stops at the first differing pixel. The outer loop also ends once a message has been
        // written.
        for (int y = 0; y < composed.height() && first.tellp() == 0; ++y)
            for (int x = 0; x < composed.width(); ++x)
                if (shown.pixel(x, y) != composed.pixel(x, y)) {
                    first << "first differs at (" << x << ", " << y << ")";
                    break;
                }
        // An empty message means every pixel matches.
        EXPECT_EQ(first.str(), "") << step.name;
    }
    // Cell 0 ends with the type 4 painted in the last step.
    EXPECT_EQ(m_mainWindow->levelGrid().cell(0), 4);
    // Cell 5 ends with the 9 the undo brought back.
    EXPECT_EQ(m_mainWindow->levelGrid().cell(5), 9);
}

} // namespace
