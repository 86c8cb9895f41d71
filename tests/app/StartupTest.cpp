// Start-up: the window's activation steps, the surface, the frame loop and its overlay.
#include "EditorFixture.h"

#include "toolkit/Picture.h"

#include <new>

using platform::Point;
using platform::Rgb565;

namespace {

constexpr platform::Pixel kGridGrey = Rgb565(145, 145, 145);

TEST_F(EditorFixture, PanelsSitWhereActivationPutsThemAndTheFilePanelIsHidden) {
    struct Row {
        const char* name;
        const platform::Control& panel;
        Point position;
        platform::Size size;
    };
    const Row rows[] = {
        {"file panel", m_mainWindow->filePanel(), {280, 340}, {197, 198}},
        {"palette", m_mainWindow->tilePalette(), {50, 360}, {177, 145}},
        {"commands", m_mainWindow->commandPanel(), {520, 355}, {57, 169}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.panel.position(), row.position) << row.name;
        EXPECT_EQ(row.panel.size(), row.size) << row.name;
    }
    EXPECT_FALSE(m_mainWindow->filePanel().isVisible());
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(m_folder));
}

TEST_F(EditorFixture, ScreenShowsPalettePicturesCommandButtonsAndCredits) {
    const platform::Bitmap shown = screen();
    const drawing::PictureCatalogue& catalogue = m_mainWindow->pictures();
    // The type 0 button shows the framed picture, not the black tile.
    EXPECT_EQ(m_mainWindow->tilePalette().button(0).image(), &catalogue.find("cur"));
    EXPECT_TRUE(ShowsPicture(shown, catalogue.find("cur"), {53, 362}));
    const Point buttons[] = {{89, 362}, {124, 362}, {159, 362}, {194, 362}};
    for (int type = 1; type <= 4; ++type)
        EXPECT_TRUE(
            ShowsPicture(shown, catalogue.find("typ" + std::to_string(type)), buttons[type - 1]))
            << "typ" << type;
    const Point commandButtons[] = {{528, 363}, {528, 403}, {528, 443}, {528, 483}};
    const ui::Command commands[] = {ui::Command::New, ui::Command::Load, ui::Command::Save,
                                    ui::Command::Exit};
    for (int index = 0; index < 4; ++index)
        EXPECT_TRUE(ShowsPicture(shown,
                                 *m_mainWindow->commandPanel().button(commands[index]).image(),
                                 commandButtons[index]));
    EXPECT_TRUE(ShowsPicture(shown, catalogue.find("author"), {600, 380}));
    // Palette and command panels are black around their buttons.
    EXPECT_EQ(shown.pixel(50, 360), 0);
    EXPECT_EQ(shown.pixel(576, 523), 0);
}

TEST_F(EditorFixture, GridLinesLieOnEvery32ndColumnAnd23rdRowOfTheOverlay) {
    const platform::Bitmap shown = screen();
    for (int k = 0; k <= 24; ++k) {
        const int x = 16 + 32 * k;
        EXPECT_EQ(shown.pixel(x, 11), kGridGrey) << "x " << x;
        EXPECT_EQ(shown.pixel(x, 265), kGridGrey) << "x " << x;
        EXPECT_EQ(shown.pixel(x, 100), kGridGrey) << "x " << x;
        if (k < 24) {
            EXPECT_EQ(shown.pixel(x + 1, 100), 0) << "x " << x + 1;
        }
    }
    for (int k = 0; k <= 11; ++k) {
        const int y = 11 + 23 * k;
        EXPECT_EQ(shown.pixel(16, y), kGridGrey) << "y " << y;
        EXPECT_EQ(shown.pixel(784, y), kGridGrey) << "y " << y;
        EXPECT_EQ(shown.pixel(300, y), kGridGrey) << "y " << y;
        if (k < 11) {
            EXPECT_EQ(shown.pixel(300, y + 1), 0) << "y " << y + 1;
        }
    }
    // Nothing outside the overlay's 769 x 255 pixels.
    EXPECT_EQ(shown.pixel(15, 11), 0);
    EXPECT_EQ(shown.pixel(785, 11), 0);
    EXPECT_EQ(shown.pixel(16, 10), 0);
    EXPECT_EQ(shown.pixel(16, 266), 0);
}

TEST(FrameTimer, IsOffUntilTheSurfaceHasInitialised) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::Application application(app::kApplicationTitle);
    app::MainWindow mainWindow(application);
    EXPECT_FALSE(mainWindow.frameTimer().isEnabled());
    EXPECT_FALSE(mainWindow.canvas().isInitialized());
    mainWindow.arrangeScreen();
    EXPECT_FALSE(mainWindow.frameTimer().isEnabled()) << "activation alone starts no frames";
    application.start(mainWindow);
    EXPECT_TRUE(mainWindow.canvas().canDraw());
    EXPECT_TRUE(mainWindow.frameTimer().isEnabled());
}

TEST_F(EditorFixture, FrameTimerRunsOnlyWhileTheProgramIsActive) {
    EXPECT_TRUE(m_mainWindow->frameTimer().isEnabled());

    m_application->deliver(platform::ActivationEvent{platform::Activation::Deactivated});
    pickType(1);
    click({20, 15});
    frame();
    EXPECT_TRUE(m_application->screenChanged()) << "a frame was presented while inactive";
    m_application->deliver(platform::ActivationEvent{platform::Activation::Activated});
    frame();
    EXPECT_FALSE(m_application->screenChanged());
    // The file panel is as it was: switching back runs no start-up step again.
    EXPECT_FALSE(m_mainWindow->filePanel().isVisible());
}

TEST_F(EditorFixture, AFrameComposesOnlyWhatChanged) {
    pickType(2);
    frame();
    click({20, 15});
    // The new tile, and nothing else, waits to be shown.
    EXPECT_EQ(m_application->changedArea(), (platform::Rect{16, 11, 31, 22}));
    frame(); // the overlay drawn again over the tile changes pixels inside it only
    EXPECT_FALSE(m_application->screenChanged());
    // Drawing the overlay over a canvas that shows it already changes nothing.
    const drawing::PictureCatalogue& catalogue = m_mainWindow->pictures();
    m_mainWindow->canvas().draw(catalogue.find("cells"), {16, 11});
    m_mainWindow->canvas().draw(catalogue.find("author"), {600, 380});
    EXPECT_FALSE(m_application->screenChanged());
    // Opening the file panel changes the panel's area.
    click(centreOf(m_mainWindow->commandPanel().button(ui::Command::Load)));
    const platform::Rect changed = m_application->changedArea();
    EXPECT_EQ(changed.intersected({280, 340, 197, 198}), (platform::Rect{280, 340, 197, 198}));
}

TEST_F(EditorFixture, UntouchedEditorPresentsNothing) {
    frame();
    EXPECT_FALSE(m_application->screenChanged());
    moveTo({300, 100});
    EXPECT_FALSE(m_application->screenChanged());
}

} // namespace

namespace {

TEST_F(EditorFixture, RunningOutOfMemoryInAHandlerEndsTheProgramWithStatusOne) {
    // Other failures are shown in the message box and the editor goes on; this one ends it,
    // since the box itself would need memory.
    m_mainWindow->filePanel().files().onDoubleClick = [] { throw std::bad_alloc(); };
    click(centreOf(m_mainWindow->commandPanel().button(ui::Command::Load)));
    doubleClick(centreOf(m_mainWindow->filePanel().files()));
    EXPECT_TRUE(m_application->isQuitting());
    EXPECT_EQ(m_application->exitStatus(), platform::ExitStatus::OutOfMemory);
    EXPECT_EQ(static_cast<int>(m_application->exitStatus()), 1);
    EXPECT_EQ(m_application->messageBox(), nullptr);
}

} // namespace
