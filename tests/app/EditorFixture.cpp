/*
 * Builds a whole editor for each test and drives it the way a user would. SetUp points SDL at its
 * dummy video driver, makes a temporary folder the program folder, starts the application on the
 * main window and runs one idle pass. The input helpers turn points, keys and text into events and
 * hand them to the application's deliver. screen composes the current picture into a new bitmap.
 * TearDown takes things down in the reverse order of SetUp.
 */
#include "EditorFixture.h"

#include "level/LevelFile.h"
#include "pixels/Image.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

using platform::ButtonAction;
using platform::MouseButtonEvent;

void EditorFixture::SetUp() {
    // The dummy driver lets the editor run with no display; the final 1 replaces any driver
    // already set in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // Kept so that TearDown can return here, because a test may change the working folder.
    m_startFolder = std::filesystem::current_path();
    m_temporary = std::make_unique<testsupport::TemporaryFolder>("editor-test");
    m_folder = m_temporary->path();
    m_application = std::make_unique<platform::Application>(app::kApplicationTitle);
    m_mainWindow = std::make_unique<app::MainWindow>(*m_application);
    // Appending an empty element gives the folder path a trailing separator.
    m_mainWindow->setProgramFolder(m_folder / "");
    m_application->start(*m_mainWindow);
    frame();
}

void EditorFixture::TearDown() {
    // The window goes before the application it was built on. The working folder is restored
    // before the temporary folder is removed, because the working folder may lie inside it.
    m_mainWindow.reset();
    m_application.reset();
    std::filesystem::current_path(m_startFolder);
    m_temporary.reset();
}

void EditorFixture::press(platform::Point at, platform::MouseButton button, int clicks) {
    m_application->deliver(MouseButtonEvent{ButtonAction::Press, button, 0, at, clicks});
}

void EditorFixture::release(platform::Point at, platform::MouseButton button) {
    // A release always carries a click count of 1.
    m_application->deliver(MouseButtonEvent{ButtonAction::Release, button, 0, at, 1});
}

void EditorFixture::click(platform::Point at, platform::MouseButton button) {
    press(at, button);
    release(at, button);
}

void EditorFixture::doubleClick(platform::Point at) {
    click(at);
    // After a full first click comes a second press with a count of 2, as in a real double click.
    press(at, platform::MouseButton::Left, 2);
    release(at);
}

void EditorFixture::moveTo(platform::Point at) {
    m_application->deliver(platform::MouseMoveEvent{at});
}

void EditorFixture::key(platform::Key key, platform::Modifiers modifiers) {
    m_application->deliver(platform::KeyEvent{key, modifiers});
}

void EditorFixture::type(const std::string& text) {
    m_application->deliver(platform::TextInputEvent{text});
}

void EditorFixture::frame() {
    m_application->idlePass();
}

platform::Bitmap EditorFixture::screen() const {
    platform::Bitmap composed(platform::kPictureSize.width, platform::kPictureSize.height);
    m_application->compose(composed.target());
    return composed;
}

platform::Point EditorFixture::centreOf(const platform::Control& control) {
    const platform::Point origin = control.screenPosition();
    // Whole halves: a control at (10, 20) of size 41 by 30 gives (30, 35).
    return {origin.x + control.size().width / 2, origin.y + control.size().height / 2};
}

platform::Point EditorFixture::listEntry(int index) const {
    platform::ListBox& list = m_mainWindow->filePanel().files();
    const platform::Point origin = list.screenPosition();
    // 40 pixels into the row, and 6 below the row's top. Rows count from the first visible one, so
    // an index under topIndex lands above the list.
    return {origin.x + 40,
            origin.y + list.borderWidth() + (index - list.topIndex()) * list.itemHeight() + 6};
}

void EditorFixture::pickType(level::TileType type) {
    click(centreOf(m_mainWindow->tilePalette().button(type)));
}

void EditorFixture::writeLevel(const std::string& name, const level::LevelGrid& grid) const {
    // Binary, and an existing file of that name is truncated.
    std::ofstream out(m_folder / name, std::ios::binary);
    const level::LevelFileBytes bytes = level::EncodeLevel(grid);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<unsigned char> EditorFixture::bytesOf(const std::string& name) const {
    std::ifstream in(m_folder / name, std::ios::binary);
    // A file that cannot be opened gives no bytes.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

testing::AssertionResult ShowsPicture(const platform::Bitmap& screen, const platform::Image& image,
                                      platform::Point at, platform::Rect skip) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // `skip` is in the picture's own coordinates, not the screen's, and see-through pixels
            // are never compared.
            if (image.isTransparentAt(x, y) || skip.contains({x, y}))
                continue;
            // The first differing pixel ends the check, and the message names that pixel.
            if (screen.pixel(at.x + x, at.y + y) != image.pixels().pixel(x, y))
                return testing::AssertionFailure()
                       << "picture pixel (" << x << ", " << y << ") differs at screen (" << at.x + x
                       << ", " << at.y + y << ")";
        }
    return testing::AssertionSuccess();
}
